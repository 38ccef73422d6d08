// Forged counts and lengths in clip files are refused before anything of
// their claimed size is allocated (a binary of its own: it replaces the
// global operator new to see the largest allocation).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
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
  EXPECT_EQ(ClipReader::open(path).error(), path.string() + ": 4294967295 frames, more than the 216000 a clip may hold");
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

// Memory that runs out while a clip is opened or a frame is read fails that
// one step with the system's text, never as an exception out of the reader.
TEST(ClipLimits, AllocationsThatFailGiveTheSystemsText) {
  test_support::TempDir dir;
  const auto many = dir / "many.showclip";
  ClipWriter small;
  small.add_solid(solid_bc1(0x1234));
  small.frames.resize(20'000, small.frames[0]);  // a table of 240,000 bytes
  small.write(many);
  const std::string no_memory = std::strerror(ENOMEM);
  {
    const test_support::AllocationLimit limit(64 << 10);
    EXPECT_EQ(ClipReader::open(many).error(), many.string() + ": " + no_memory) << "the frame table";
  }
  EXPECT_TRUE(ClipReader::open(many));

  const auto path = dir / "clip.showclip";
  ClipWriter clip;
  clip.width = clip.height = 1024;  // blocks 512 KiB, pixels 4 MiB
  clip.add_solid(solid_bc1(0x1234));
  clip.write(path);
  auto reader = ClipReader::open(path);
  ASSERT_TRUE(reader) << reader.error();
  {
    const test_support::AllocationLimit limit(256 << 10);
    EXPECT_EQ(reader->frame_bc(0).error(), no_memory) << "the frame's blocks";
  }
  {
    const test_support::AllocationLimit limit(1 << 20);
    EXPECT_TRUE(reader->frame_bc(0)) << "the blocks fit";
    EXPECT_EQ(reader->frame_rgba(0).error(), no_memory) << "the frame's pixels";
  }
  EXPECT_EQ(reader->frame_rgba(0)->bytes.size(), std::size_t{4} << 20);
}

// A named pipe in a clip's place is refused at once, with no writer, and a
// sparse file's huge claimed table is refused from the header.
TEST(ClipLimits, APipeOrAHugeTableIsRefusedAtOnce) {
  test_support::TempDir dir;
  const auto pipe = dir / "pipe.showclip";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(ClipReader::open(pipe).error(), pipe.string() + ": not a regular file");

  const auto sparse = dir / "sparse.showclip";
  ClipWriter clip;
  clip.add_solid(solid_bc1(0));
  clip.frame_count = clip::kMostClipFrames + 1;
  clip.write(sparse);
  std::filesystem::resize_file(sparse, 8ull << 30);
  test_support::reset_largest_allocation();
  EXPECT_EQ(ClipReader::open(sparse).error(), sparse.string() + ": 216001 frames, more than the 216000 a clip may hold");
  EXPECT_LT(test_support::largest_allocation(), kSmall);
}

}  // namespace
