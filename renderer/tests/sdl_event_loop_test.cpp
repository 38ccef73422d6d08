// The SDL event loop on the test's X display: what the proxy carries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "renderer/window/sdl_event_loop.hpp"

namespace renderer::window {
namespace {

// A second thread sends events through the proxy while the test thread runs the loop, and the
// handler's record is checked afterwards.
class Recorder final : public ApplicationHandler {
 public:
  void user_event(ActiveEventLoop& loop, StageEvent event) override {
    if (auto* error = std::get_if<ErrorEvent>(&event)) seen.push_back(error->text);
    else loop.exit();
  }
  std::vector<std::string> seen;
};

TEST(SdlEventLoop, ProxyEventsArriveInSendingOrderAndAreRefusedOnceTheLoopEnded) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  auto loop = SdlEventLoop::create();
  ASSERT_TRUE(loop) << loop.error();
  const EventProxy proxy = (*loop)->proxy();
  std::thread sender([&] {
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(proxy(ErrorEvent{std::to_string(i)}));
    // Not an ErrorEvent, so the recorder answers it with exit(); sent last, it ends the run after
    // texts "0" to "99".
    EXPECT_TRUE(proxy(QuitMessage{}));
  });
  Recorder recorder;
  (*loop)->run(recorder);
  sender.join();
  ASSERT_EQ(recorder.seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(recorder.seen[i], std::to_string(i));
  // The loop object still exists here, so the refusal comes from the finished run, not from
  // destruction.
  EXPECT_FALSE(proxy(ErrorEvent{"late"}));
}

}  // namespace
}  // namespace renderer::window
