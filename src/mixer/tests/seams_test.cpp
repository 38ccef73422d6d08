#include "mixer/seams.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mixer::seams {
namespace {

TEST(PushStage, ReachesTheStageWriterInWholeFramesOnly) {
  EXPECT_FALSE(push_stage(std::vector<float>{0.1f, 0.2f})) << "no full mix takes stage sound";
  auto [writer, reader] = ring::ring(4);
  {
    std::lock_guard lock(SEAMS().mutex);
    SEAMS().stage = std::move(writer);
  }
  EXPECT_TRUE(push_stage(std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(reader.unread(), 2u) << "the odd last sample is dropped";
  EXPECT_FALSE(push_stage(std::vector<float>{1, 2, 3, 4})) << "no room: nothing written";
  EXPECT_EQ(reader.unread(), 2u);

  const std::uint64_t before = SEAMS().detach_count;
  detach();
  EXPECT_EQ(SEAMS().detach_count, before + 1);
  EXPECT_FALSE(SEAMS().stage);
  EXPECT_FALSE(push_stage(std::vector<float>{0.1f, 0.2f}));
}

TEST(ChatOut, KeepsTheLatestDeviceId) {
  note_chat_out("speakers");
  note_chat_out("speakers");
  EXPECT_EQ(CHAT_OUT().device_id, "speakers");
  note_chat_out("headset");
  EXPECT_EQ(CHAT_OUT().device_id, "headset");
  note_chat_out(std::nullopt);
  EXPECT_EQ(CHAT_OUT().device_id, std::nullopt);
}

}  // namespace
}  // namespace mixer::seams
