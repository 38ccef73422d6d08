/*
 * Checks the hand-over points between the mixer's parts: the stage writer that a full mix lends
 * out and the note of which device chat plays on. Stage sound is taken only while a writer is
 * attached, and a detach removes it again and raises a counter.
 */
#include "mixer/seams.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace mixer::seams {
namespace {

TEST(PushStage, ReachesTheStageWriterInWholeFramesOnly) {
  Seams seams;
  EXPECT_FALSE(push_stage(seams, std::vector<float>{0.1f, 0.2f})) << "no full mix takes stage sound";
  // Room for four samples: three offered leave two in the ring, so the next four do not fit and
  // are refused as a whole.
  auto [writer, reader] = ring::ring(4);
  {
    std::lock_guard lock(seams.mutex);
    seams.stage = std::move(writer);
  }
  EXPECT_TRUE(push_stage(seams, std::vector<float>{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(reader.unread(), 2u) << "the odd last sample is dropped";
  EXPECT_FALSE(push_stage(seams, std::vector<float>{1, 2, 3, 4})) << "no room: nothing written";
  EXPECT_EQ(reader.unread(), 2u);

  const std::uint64_t before = seams.detach_count;
  detach(seams);
  EXPECT_EQ(seams.detach_count, before + 1);
  EXPECT_FALSE(seams.stage);
  EXPECT_FALSE(push_stage(seams, std::vector<float>{0.1f, 0.2f}));
}

// Noting the same id twice changes nothing, and an empty optional clears the id instead of being
// ignored.
TEST(ChatOut, KeepsTheLatestDeviceId) {
  ChatOut chat_out;
  note_chat_out(chat_out, "speakers");
  note_chat_out(chat_out, "speakers");
  EXPECT_EQ(chat_out.device_id, "speakers");
  note_chat_out(chat_out, "headset");
  EXPECT_EQ(chat_out.device_id, "headset");
  note_chat_out(chat_out, std::nullopt);
  EXPECT_EQ(chat_out.device_id, std::nullopt);
}

}  // namespace
}  // namespace mixer::seams
