/*
 * Checks the sample ring that joins one writer to one reader. A write goes in whole or not at all,
 * a read takes what is there, and the reader can also drop the oldest samples or all of them. The
 * capacity asked for is the limit on unread samples even where the storage behind it is larger.
 * The last test runs both halves on separate threads to show that order survives wrapping.
 */
#include "mixer/ring.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace mixer::ring {
namespace {

// A capacity of 0 is raised to 1, so the ring still works for single samples. Its second write
// fails because the first sample is unread.
TEST(SampleRing, CapacityZeroHoldsOneSample) {
  auto [writer, reader] = ring(0);
  EXPECT_EQ(writer.capacity(), 1u);
  EXPECT_FALSE(writer.write(std::vector<float>{0.1f, 0.2f})) << "a stereo chunk never fits";
  EXPECT_TRUE(writer.write(std::vector<float>{0.3f}));
  EXPECT_FALSE(writer.write(std::vector<float>{0.4f}));
  float out[2] = {9, 9};
  EXPECT_EQ(reader.read(out), 1u);
  EXPECT_EQ(out[0], 0.3f);
}

TEST(SampleRing, CapacityIsNotRoundedUpToTheStorage) {
  auto [writer, reader] = ring(38'400);
  EXPECT_EQ(writer.capacity(), 38'400u);
  EXPECT_TRUE(writer.write(std::vector<float>(38'000, 0.5f)));
  EXPECT_EQ(writer.free_room(), 400u);
  EXPECT_FALSE(writer.write(std::vector<float>(401, 0.5f))) << "65,536 slots, but no more than 38,400 unread";
  EXPECT_EQ(reader.unread(), 38'000u) << "a refused write writes nothing";
  EXPECT_TRUE(writer.write(std::vector<float>(400, 0.5f)));
}

// Trimming ten samples to four drops 0 to 5 and leaves 6 to 9. A trim to more than is waiting
// changes nothing, and a drain gives the writer its full room back.
TEST(SampleRing, DrainTrimAndShortReads) {
  auto [writer, reader] = ring(16);
  std::vector<float> ramp(10);
  std::iota(ramp.begin(), ramp.end(), 0.0f);
  writer.write(ramp);
  reader.trim(4);
  std::vector<float> out(8, -1.0f);
  EXPECT_EQ(reader.read(out), 4u);
  EXPECT_EQ(out, (std::vector<float>{6, 7, 8, 9, -1, -1, -1, -1})) << "the newest stay; the rest is untouched";
  reader.trim(4);
  EXPECT_EQ(reader.unread(), 0u);
  writer.write(ramp);
  reader.drain();
  EXPECT_EQ(reader.unread(), 0u);
  EXPECT_EQ(writer.free_room(), 16u);
}

// Indices past the storage length wrap through the mask, in order, across threads.
TEST(SampleRing, TwoThreadsMoveTenMillionSamplesInOrder) {
  constexpr std::uint64_t kTotal = 10'000'000;
  // With room for 1,000 samples the indices go round thousands of times in one run.
  auto [writer, reader] = ring(1'000);
  std::thread producer([&writer] {
    std::vector<float> chunk;
    std::uint64_t next = 0;
    while (next < kTotal) {
      // Sizes vary from 1 to 97 while reads ask for 61, so the edges of writes and reads keep
      // shifting against each other. The minimum makes the last chunk end exactly on the total.
      const std::uint64_t size = std::min<std::uint64_t>(1 + next % 97, kTotal - next);
      chunk.resize(size);
      // Floats hold integers exactly up to 2^24; count modulo that.
      for (std::uint64_t k = 0; k < size; ++k) chunk[k] = static_cast<float>((next + k) % (1u << 24));
      // A refused write leaves the ring as it was and next unchanged, so the same chunk is built
      // and offered again.
      if (writer.write(chunk))
        next += size;
      else
        std::this_thread::yield();
    }
  });
  std::vector<float> out(61);
  std::uint64_t seen = 0;
  // Errors are counted and checked after the join. A fatal assertion inside the loop would return
  // with the producer still running, and destroying a joinable thread ends the program.
  std::uint64_t misordered = 0;
  while (seen < kTotal) {
    const std::size_t got = reader.read(out);
    if (got == 0) std::this_thread::yield();
    for (std::size_t k = 0; k < got; ++k, ++seen)
      if (out[k] != static_cast<float>(seen % (1u << 24))) ++misordered;
  }
  producer.join();
  EXPECT_EQ(misordered, 0u);
  EXPECT_EQ(reader.unread(), 0u);
}

}  // namespace
}  // namespace mixer::ring
