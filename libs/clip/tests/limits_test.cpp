// Forged counts and lengths in clip files are refused before anything of
// their claimed size is allocated (a binary of its own: it replaces the
// global operator new to see the largest allocation).
#include <gtest/gtest.h>

#include <filesystem>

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

// Headers that claim huge pictures, and blocks longer or denser than snappy
// could make of their frame: each frame is refused, as blocks and as pixels,
// before anything of the claimed size is allocated.
TEST(ClipLimits, OversizedPicturesAndBlocksFailWithoutLargeAllocations) {
  test_support::TempDir dir;
  const auto path = dir / "clip.showclip";
  struct Case {
    const char* name;
    std::uint32_t width, height, format;
    std::string block;            // the frame's snappy block
    std::uint64_t file_bytes = 0;  // grown to this, sparse, when not 0
    std::string message;
  };
  ClipWriter row;  // 1025 x 1 BC1 blocks: a valid frame 4097 pixels wide
  row.add_blocks(std::vector<std::uint8_t>(1025 * 8, 0x11));
  const std::string wide_row = row.frames[0];
  const Case cases[] = {
      // 59 bytes in all; the block declares the 2 GiB the header asks for.
      {"65,536 x 65,536 BC1", 65536, 65536, 1, std::string("\x80\x80\x80\x80\x08\x00\x00", 7), 0,
       "clip frame 65536 x 65536 is larger than 4096 x 4096"},
      {"a valid frame 4097 wide", 4097, 4, 1, wide_row, 0, "clip frame 4097 x 4 is larger than 4096 x 4096"},
      // 16 MiB declared by 6 bytes: more than any snappy block of 6 bytes makes.
      {"4096 x 4096 BC3 from 6 bytes", 4096, 4096, 3, std::string("\x80\x80\x80\x08\x00\x00", 6), 0,
       "snappy: corrupt input"},
      {"a 4 GiB block in a sparse file", 8, 4, 1, std::string("\x10\x00", 2), 5ull << 30, "snappy: corrupt input"},
  };
  for (const Case& c : cases) {
    ClipWriter writer;
    writer.width = c.width;
    writer.height = c.height;
    writer.format = c.format;
    writer.frames = {c.block};
    if (c.file_bytes) writer.forged_lengths = {0xFFFF'FFFF};
    writer.write(path);
    if (c.file_bytes) std::filesystem::resize_file(path, c.file_bytes);
    auto reader = ClipReader::open(path);
    ASSERT_TRUE(reader) << c.name << ": " << reader.error();
    test_support::reset_largest_allocation();
    EXPECT_EQ(reader->frame_bc(0).error(), c.message) << c.name;
    EXPECT_EQ(reader->frame_rgba(0).error(), c.message) << c.name;
    EXPECT_LT(test_support::largest_allocation(), kSmall) << c.name;
  }
}

}  // namespace
