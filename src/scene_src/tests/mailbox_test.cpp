// The newest-picture hand-over: numbering, swapping buffers both ways, and a
// consumer that never sees an older picture than it holds.
#include "scene_src/mailbox.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace scene_src {
namespace {

Pic picture(std::uint8_t fill, std::uint32_t w = 2, std::uint32_t h = 1) {
  Pic pic;
  pic.resize(w, h);
  std::fill(pic.pixels.begin(), pic.pixels.end(), fill);
  return pic;
}

TEST(Mailbox, TakesTheNewestPictureOnceAndHandsBuffersBack) {
  Mailbox mailbox;
  Pic mine;
  EXPECT_FALSE(mailbox.take(mine));
  EXPECT_EQ(mine.seq, 0u);

  Pic first = picture(1);
  mailbox.publish(first);
  EXPECT_EQ(first.seq, 0u);  // the empty slot came back
  EXPECT_TRUE(first.pixels.empty());
  Pic second = picture(2, 3, 2);
  mailbox.publish(second);
  EXPECT_EQ(second.seq, 1u);  // the unread first picture came back for reuse
  EXPECT_EQ(second.pixels[0], 1);

  ASSERT_TRUE(mailbox.take(mine));
  EXPECT_EQ(mine.seq, 2u);
  EXPECT_EQ(mine.pixels[0], 2);
  EXPECT_EQ(mine.w, 3u);
  EXPECT_EQ(mine.stride, 12u);
  EXPECT_FALSE(mailbox.take(mine));
  EXPECT_EQ(mine.seq, 2u);

  // The consumer's old buffer is what the producer gets next.
  Pic third = picture(3);
  mailbox.publish(third);
  EXPECT_EQ(third.seq, 0u);
  EXPECT_TRUE(third.pixels.empty());
}

TEST(Mailbox, AConsumerNeverGoesBackwardsWhileAProducerPublishes) {
  Mailbox mailbox;
  constexpr std::uint64_t kPictures = 20'000;
  std::thread producer([&] {
    Pic pic;
    for (std::uint64_t i = 0; i < kPictures; ++i) {
      pic.resize(4, 4);
      std::fill(pic.pixels.begin(), pic.pixels.end(), static_cast<std::uint8_t>(i + 1));
      mailbox.publish(pic);
    }
  });
  Pic mine;
  std::uint64_t last = 0;
  while (last < kPictures) {
    if (!mailbox.take(mine)) continue;
    ASSERT_GT(mine.seq, last);
    ASSERT_EQ(mine.pixels[0], static_cast<std::uint8_t>(mine.seq));  // the n-th picture carries seq n
    last = mine.seq;
  }
  producer.join();
}

}  // namespace
}  // namespace scene_src
