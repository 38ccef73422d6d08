// Light cues through the stage link: refused while no stage is linked, sent
// through the link once one is installed.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "show_out/app_sinks.hpp"
#include "stagelink/send.hpp"

namespace show_out {
namespace {

struct RecordingLink final : stagelink::Link {
  std::expected<std::uint64_t, std::string> send_cue_seq(std::string_view id, show_link::msg::At at,
                                                         std::optional<std::uint32_t> hold,
                                                         std::string_view source) override {
    cues.push_back(fmt::format("{} at {} hold {} from {}", id, static_cast<int>(at), hold.value_or(0), source));
    return 41 + cues.size();
  }
  std::expected<void, std::string> send_msg(const show_link::msg::Msg& message) override {
    messages.push_back(message);
    return {};
  }
  std::vector<std::string> cues;
  std::vector<show_link::msg::Msg> messages;
};

TEST(LinkLights, CuesAndReleasesGoThroughTheLinkedStage) {
  LinkLights lights;
  EXPECT_EQ(lights.cue("strobe", Quantize::Now, 1500), std::unexpected(std::string("Stage not connected")));
  ::testing::internal::CaptureStderr();
  lights.release(7);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "show: release 7 not sent: Stage not connected\n");

  auto link = std::make_shared<RecordingLink>();
  stagelink::install_link(link);
  EXPECT_EQ(lights.cue("show.wash.peak", Quantize::Bar, std::nullopt), 42u);
  lights.release(42);
  stagelink::install_link(nullptr);
  EXPECT_EQ(link->cues, std::vector<std::string>{"show.wash.peak at 2 hold 0 from show"});
  ASSERT_EQ(link->messages.size(), 1u);
  EXPECT_EQ(link->messages[0], (show_link::msg::Msg{show_link::msg::Msg::Release{42}}));
}

}  // namespace
}  // namespace show_out
