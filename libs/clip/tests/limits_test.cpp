// Forged counts and lengths in clip files are refused before anything of
// their claimed size is allocated (a binary of its own: it replaces the
// global operator new to see the largest allocation).
#include <gtest/gtest.h>

#include "clip/reader.hpp"
#include "clip_writer.hpp"
#include "test_support/largest_allocation.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using clip_test::ClipWriter;
using clip_test::solid_bc1;
using clip::ClipReader;

constexpr std::size_t kSmall = 1 << 20;

TEST(ClipLimits, ForgedSizesFailWithoutLargeAllocations) {
  test_support::TempDir dir;
  const auto path = dir / "clip.showclip";

  ClipWriter many_frames;
  many_frames.add_solid(solid_bc1(0));
  many_frames.frame_count = 0xFFFF'FFFF;
  many_frames.write(path);
  test_support::reset_largest_allocation();
  EXPECT_EQ(ClipReader::open(path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(test_support::largest_allocation(), kSmall) << "a frame count of 2^32 - 1";

  ClipWriter long_frame;
  long_frame.add_solid(solid_bc1(0));
  long_frame.forged_lengths = {0xFFFF'FFFF};
  long_frame.write(path);
  auto reader = ClipReader::open(path);
  ASSERT_TRUE(reader) << reader.error();
  test_support::reset_largest_allocation();
  EXPECT_EQ(reader->frame_bc(0).error(), "failed to fill whole buffer");
  EXPECT_LT(test_support::largest_allocation(), kSmall) << "a frame length of 4 GiB";

  // A snappy block whose declared length is 4 GiB - 1 (varint ff ff ff ff 0f).
  ClipWriter large_block;
  large_block.frames.push_back(std::string("\xff\xff\xff\xff\x0f\x00", 6));
  large_block.write(path);
  auto declared = ClipReader::open(path);
  ASSERT_TRUE(declared) << declared.error();
  test_support::reset_largest_allocation();
  EXPECT_EQ(declared->frame_bc(0).error(), "frame 0 holds 4294967295 bytes, expected 16");
  EXPECT_LT(test_support::largest_allocation(), kSmall) << "a declared length of 4 GiB";
}

}  // namespace
