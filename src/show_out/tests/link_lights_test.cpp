// Light cues through the stage link: refused while no link runs, sent to the
// Stage with the source "show" once one is connected.
#include <gtest/gtest.h>

#include "show_link/testing/fake_stage.hpp"
#include "show_out/app_sinks.hpp"
#include "stagelink/testing/link.hpp"
#include "test_support/log_lines.hpp"

namespace show_out {
namespace {

namespace msg = show_link::msg;

// Goes through the whole life of a link: refused without one, then a cue and a release on a
// connected fake Stage, whose record is compared with what was sent.
TEST(LinkLights, CuesAndReleasesGoThroughTheLinkedStage) {
  auto link = std::make_shared<stagelink::Service>();
  LinkLights lights(link);
  // The refused cue uses up no number: the first cue that is sent below still gets 1.
  EXPECT_EQ(lights.cue("strobe", Quantize::Now, 1500), std::unexpected(std::string("Stage not connected")));
  test_support::capture_log();
  // release() returns nothing, so a release that cannot be sent is only seen in the log.
  lights.release(7);
  EXPECT_EQ(test_support::captured_log(), "show: release 7 not sent: Stage not connected\n");

  show_link::crypto::Key stage_secret{};
  stage_secret.fill(0x21);
  show_link::testing::FakeStage stage({.static_secret = stage_secret});
  auto events = std::make_shared<stagelink::testing::RecordedEvents>();
  stagelink::follow_with(*link, true, [&] {
    return stagelink::testing::deps_to(stage.address(), std::make_shared<stagelink::testing::MemorySecrets>(),
                                       stagelink::testing::recording(events));
  });
  // Following starts in the background. A cue sent before the link is connected would be refused
  // as above.
  ASSERT_TRUE(events->wait_for_state("connected"));
  EXPECT_EQ(lights.cue("show.wash.peak", Quantize::Bar, std::nullopt), 1u);
  lights.release(1);
  // The release was sent last, so once the Stage has it, the cue before it has arrived as well.
  ASSERT_TRUE(stage.wait_until([](const auto& seen) {
    return !seen.empty() && std::ranges::any_of(seen[0].messages, [](const msg::Msg& m) {
      return std::holds_alternative<msg::Msg::Release>(m.body);
    });
  }));
  stagelink::follow_with(*link, false, {});

  std::vector<msg::Msg> sent;
  const auto seen = stage.seen();
  // The connection may carry other messages too, so only cues and releases are compared, in the
  // order they arrived.
  for (const auto& message : seen[0].messages)
    if (std::holds_alternative<msg::Cue>(message.body) || std::holds_alternative<msg::Msg::Release>(message.body))
      sent.push_back(message);
  EXPECT_EQ(sent, (std::vector<msg::Msg>{
                      msg::Msg{msg::Cue{.id = "show.wash.peak", .at = msg::At::Bar, .seq = 1, .src = "show"}},
                      msg::Msg{msg::Msg::Release{1}}}));
}

}  // namespace
}  // namespace show_out
