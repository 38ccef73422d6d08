// The application handle without a display, as code that takes it is tested.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace shell {
namespace {

// The slot number tells two boards of this one type apart, so the test can see which registration
// the app kept.
struct HeadlessBoard {
  int slot = 0;
};

TEST(HeadlessApp, StateSetupEventsAndRunEvents) {
  Config config;
  config.identifier = "zz-shell-headless-test";
  config.version = "0.1.0";
  config.windows = {{"main", "index.html", "main", 100, 100, 0, 0, true}};  // not created without a display
  std::vector<std::string> seen;
  // Both boards have the same type and the first registration stays, so setup reads slot 1, not 2.
  auto built = Builder()
                   .manage(std::make_shared<HeadlessBoard>(HeadlessBoard{1}))
                   .manage(std::make_shared<HeadlessBoard>(HeadlessBoard{2}))
                   .setup([&](App& app) -> std::expected<void, std::string> {
                     seen.push_back("setup board=" + std::to_string(app.state<HeadlessBoard>().slot));
                     app.listen("player://state", [&](std::string_view payload) {
                       seen.push_back("heard " + std::string(payload));
                     });
                     return {};
                   })
                   .build_headless(config);
  ASSERT_TRUE(built) << built.error();
  App& app = **built;
  // Without a display neither the configured window nor a newly requested one exists, so both
  // calls give nothing.
  EXPECT_FALSE(app.window("main"));
  WindowConfig popout;
  popout.label = "pop-chat";
  EXPECT_FALSE(app.create_window(popout));
  EXPECT_TRUE(app.on_main_thread());

  const auto ignored = app.listen("other://event", [&](std::string_view) { seen.push_back("wrong listener"); });
  app.unlisten(ignored);
  // The code given to exit(3) passes through ExitRequested and comes back as the return value of
  // run, while `seen` records the order: setup, heard event, request, exit.
  const int code = app.run([&](App& running, const RunEvent& event) {
    if (std::holds_alternative<run_event::Ready>(event)) {
      running.emit("player://state", R"({"playing":false})");
      running.emit("other://event", "null");
      running.emit_to("main", "player://state", "1");  // pages only: no listener hears it
      running.exit(3);
    } else if (const auto* requested = std::get_if<run_event::ExitRequested>(&event)) {
      // A request that carries no code would show up as -1.
      seen.push_back("exit-requested " + std::to_string(requested->code.value_or(-1)));
    } else {
      seen.push_back("exit");
    }
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(seen, (std::vector<std::string>{"setup board=1", R"(heard {"playing":false})", "exit-requested 3", "exit"}));
  // Once run has returned, the queue takes no more work and run_on_main says so with false.
  EXPECT_FALSE(app.run_on_main([] {}));
}

TEST(HeadlessApp, SetupFailureFailsTheBuild) {
  Config config;
  config.identifier = "zz-shell-headless-test";
  auto built = Builder()
                   .setup([](App&) -> std::expected<void, std::string> { return std::unexpected("no data folder"); })
                   .build_headless(config);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error(), "no data folder");
}

TEST(HeadlessApp, ATaskRunningWhileTheAppEndsStillReachesItsRuntime) {
  Config config;
  config.identifier = "zz-shell-headless-test";
  auto built = Builder().build_headless(config);
  ASSERT_TRUE(built) << built.error();
  App& app = **built;
  std::atomic<bool> started{false};
  std::atomic<bool> reached{false};
  // The lambda captures nothing because its closure is gone before the coroutine ends; the app and
  // the flags are parameters, whose references the coroutine frame keeps.
  app.runtime().spawn([](App& a, std::atomic<bool>& began, std::atomic<bool>& done) -> boost::asio::awaitable<void> {
    began = true;
    // The app's queue closes as its destruction begins; the runtime must stay
    // reachable until this task has ended.
    while (a.run_on_main([] {})) std::this_thread::yield();
    // Going on for 100 ms after the queue has closed makes the task overlap the app's destruction
    // instead of ending just before it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < until) (void)&a.runtime();
    done = true;
    co_return;
  }(app, started, reached));
  // A task not yet started when the app ends is dropped, not run.
  while (!started) std::this_thread::yield();
  // Destroying the app has to wait for the running task; otherwise `reached` could still be false
  // on the next line.
  built->reset();
  EXPECT_TRUE(reached);
}

}  // namespace
}  // namespace shell
