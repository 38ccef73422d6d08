// Captions runs against the fake speech service and the fake web service,
// with a synthetic microphone installed: the scripted words reach the overlay
// frame in the default box and are gone past the pause; a run the service
// ends is hidden, shut down and logged once.
#include <algorithm>

#include "caption_out/follow.hpp"
#include "caption_render/render.hpp"
#include "caption_render/view.hpp"
#include "host_fixture.hpp"
#include "live_captions/testing/fake_speech.hpp"
#include "live_captions/ws/frame.hpp"
#include "test_support/log_lines.hpp"

namespace caption_out::testing {
namespace {

using live_captions::testing::Connection;
using live_captions::testing::Frame;
using test_support::eventually;


bool is_audio(const Frame& frame) { return frame.opcode == live_captions::ws::opcode::kBinary; }
bool is_end_of_audio(const Frame& frame) { return frame.opcode == live_captions::ws::opcode::kText && frame.payload.empty(); }

class RunTest : public HostTest {
 protected:
  RunTest() {
    store->put("fake-token");
    fake.route("api.zarnell.app", account::testing::kMe,
               account::testing::reply(200, R"({"liveCaptions":true,"account":{"email":"a@b.c"}})"));
    fake.route("api.zarnell.app", "/app/studio/v1/captions/key",
               account::testing::reply(200, R"({"key":"k1","expiresAt":4000000000000,"ttlSec":600})"));
    run_setups->install({.open_mic = [](std::string_view) { return std::make_unique<Silence>(); },
                       .endpoint = speech.url()});
  }

  // The overlay frame as the overlay thread paints it at `now_us`.
  std::vector<std::uint8_t> frame(std::uint64_t now_us = wall_us()) {
    std::vector<std::uint8_t> painted;
    output.paint(painted, kWidth, kHeight, now_us);
    return painted;
  }

  live_captions::testing::TestCa ca;
  live_captions::testing::TrustedCa trust{ca};
  live_captions::testing::FakeSpeech speech{ca};
  test_support::LogLines log;
};

TEST_F(RunTest, ScriptedWordsShowInTheDefaultBoxAndFadeOutAfterThePause) {
  speech.script([](Connection& connection) {
    connection.read_until(is_audio);
    connection.send(R"({"tokens":[{"text":"Hello","is_final":true,"start_ms":0,"end_ms":300},)"
                    R"({"text":" everyone","is_final":true,"start_ms":300,"end_ms":600}]})");
    // The stop's end of audio is answered at once, as the service does.
    connection.read_until(is_end_of_audio);
    connection.send(R"({"tokens":[],"finished":true})");
    connection.read_until([](const Frame& frame) { return frame.opcode == live_captions::ws::opcode::kClose; });
  });
  const auto started = run(captions_start(host(), studio, "synthetic"));
  ASSERT_TRUE(started) << started.error().code;
  EXPECT_TRUE(started->on);

  ASSERT_TRUE(eventually([&] { return output.visible(wall_us()); }, std::chrono::seconds(20)));
  EXPECT_EQ(speech.authorizations(), std::vector<std::string>{"Bearer k1"}) << "the web service's key";
  const std::vector<std::uint8_t> shown = frame();
  ASSERT_EQ(shown.size(), caption_render::kFrameBytes);
  // Inside the default box (54, 1190, 972 x 269) and nowhere above it.
  std::size_t inside = 0, above = 0;
  for (std::size_t i = 3; i < shown.size(); i += 4) {
    if (!shown[i]) continue;
    const std::size_t row = i / 4 / kWidth, col = i / 4 % kWidth;
    if (row >= 1190 && row < 1459 && col >= 54 && col < 1026) ++inside;
    else ++above;
  }
  EXPECT_GT(inside, 2'000u);
  EXPECT_EQ(above, 0u);

  // Gone after the pause: still on, nothing drawn. The view runs on its
  // caller's clock, so the test looks from past the pause's end instead of
  // waiting it out (a second past it: the words come in 30 ms apart).
  const std::uint64_t after_pause =
      wall_us() + caption_render::kStillUs + caption_render::kFadeUs + 1'000'000;
  EXPECT_FALSE(output.visible(after_pause));
  const std::vector<std::uint8_t> after = frame(after_pause);
  EXPECT_EQ(std::count(after.begin(), after.end(), 0), static_cast<std::ptrdiff_t>(after.size()));
  EXPECT_TRUE(output.on());

  EXPECT_FALSE(run(captions_stop(host())).on);
  EXPECT_EQ(log.take(), "live captions start, target Some(\"en\")\nlive captions stop\n");
}

TEST_F(RunTest, ARunTheServiceEndsIsHiddenShutDownLoggedOnceAndTold) {
  speech.script([](Connection& connection) {
    connection.read_until(is_audio);
    connection.send(R"({"error_code":402,"error_message":"payment required"})");
  });
  ASSERT_TRUE(run(captions_start(host(), studio, "synthetic")));
  events->take();
  ASSERT_TRUE(eventually([&] { return !output.on(); }, std::chrono::seconds(20)));
  ASSERT_TRUE(eventually([&] { return log.take().find("live captions ended") != std::string::npos; }));
  ASSERT_TRUE(eventually([&] { return !events->take().empty(); }));
  EXPECT_FALSE(output.take_run());
  EXPECT_FALSE(run(captions_stop(host())).on);
  EXPECT_EQ(log.take(), "") << "the stop finds no run";
}

}  // namespace
}  // namespace caption_out::testing
