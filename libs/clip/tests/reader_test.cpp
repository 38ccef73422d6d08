// Reading clip files: frame sizes of real stage clips, pixels of partial
// blocks, refused headers, files cut short, forged counts and lengths, and
// two threads reading one reader.
#include <gtest/gtest.h>

#include <thread>

#include "clip/reader.hpp"
#include "clip_writer.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using clip_test::ClipWriter;
using clip_test::solid_bc1;
using clip::ClipReader;

// Googletest builds a new fixture for every test, so files from one test never meet those of
// another. Tests write clips through the fixture or place raw bytes in its directory, then open
// them by path. Readers are locals of the test body and so are gone before the directory member is
// destroyed.
class ClipReaderTest : public ::testing::Test {
 protected:
  // A second call with the same name writes to the same path, so a reader on the earlier file
  // should be gone by then, as it is after each pass of the format loop.
  std::filesystem::path write(const ClipWriter& writer, const std::string& name = "clip.showclip") {
    const auto path = dir_ / name;
    writer.write(path);
    return path;
  }
  test_support::TempDir dir_;
};

TEST_F(ClipReaderTest, FullHdFramesHoldEveryBlock) {
  // 1920 x 1080 is 480 x 270 = 129,600 blocks of 4 x 4 pixels: at 8 bytes each for format 1 that
  // is 1,036,800 bytes, at 16 for format 3 it is 2,073,600.
  for (const auto& [format, bytes] : {std::pair{1u, 1'036'800u}, std::pair{3u, 2'073'600u}}) {
    ClipWriter writer;
    writer.width = 1920;
    writer.height = 1080;
    writer.format = format;
    writer.add_blocks(std::vector<std::uint8_t>(bytes, 0x5A));
    auto reader = ClipReader::open(write(writer));
    ASSERT_TRUE(reader) << reader.error();
    EXPECT_EQ(reader->header().format, format == 1 ? clip::BlockFormat::Bc1 : clip::BlockFormat::Bc3);
    auto blocks = reader->frame_bc(0);
    ASSERT_TRUE(blocks) << blocks.error();
    EXPECT_EQ(blocks->bytes.size(), bytes);
    EXPECT_EQ(blocks->bytes, std::vector<std::uint8_t>(bytes, 0x5A));
  }
}

TEST_F(ClipReaderTest, HeaderFieldsAndPixelsOfPartialBlocks) {
  ClipWriter writer;
  writer.width = 30;
  writer.height = 30;
  writer.fps = 24.5f;
  writer.add_solid(solid_bc1(0xF800));
  writer.add_solid(solid_bc1(0x001F));
  auto reader = ClipReader::open(write(writer));
  ASSERT_TRUE(reader) << reader.error();
  const auto& header = reader->header();
  EXPECT_EQ(header.width, 30u);
  EXPECT_EQ(header.height, 30u);
  // 24.5 is exact in binary floating point, so plain equality holds.
  EXPECT_EQ(header.fps, 24.5f);
  EXPECT_EQ(header.frame_count, 2u);
  // 30 pixels need 8 blocks a side, the last one half used, and each block takes 8 bytes: 512 in
  // all.
  EXPECT_EQ(reader->frame_bc(0)->bytes.size(), 8u * 8 * 8);
  auto pixels = reader->frame_rgba(1);
  ASSERT_TRUE(pixels) << pixels.error();
  // Pixels outside the picture are dropped: 30 x 30 x 4 bytes, not the 32 x 32 x 4 that the blocks
  // cover.
  EXPECT_EQ(pixels->bytes.size(), 3'600u);
  EXPECT_EQ(pixels->width, 30u);
  // Frame 1 is pure blue (the low five bits of 0x001F), so the third byte of each RGBA pixel is
  // full, as is alpha.
  for (std::size_t i = 0; i < pixels->bytes.size(); i += 4) {
    ASSERT_EQ(pixels->bytes[i + 2], 255) << "pixel " << i / 4;
    ASSERT_EQ(pixels->bytes[i + 3], 255) << "pixel " << i / 4;
  }
  EXPECT_EQ(reader->frame_bc(2).error(), "frame 2 out of range");
}

TEST_F(ClipReaderTest, RefusesWhatIsNotAFinishedClipFile) {
  struct Case {
    const char* name;
    std::function<std::string(ClipWriter&)> bytes;
  };
  for (const Case& c : {
           Case{"version 2", [](ClipWriter& w) { w.version = 2; return w.bytes(); }},
           Case{"format 2", [](ClipWriter& w) { w.format = 2; return w.bytes(); }},
           Case{"format 0", [](ClipWriter& w) { w.format = 0; return w.bytes(); }},
           Case{"another magic", [](ClipWriter& w) { auto b = w.bytes(); b[0] = 'X'; return b; }},
       }) {
    // Every case starts from a new valid writer, so one case's change can't carry into the next.
    ClipWriter writer;
    writer.add_solid(solid_bc1(0));
    const auto path = dir_ / "clip.showclip";
    ClipWriter::write_bytes(path, c.bytes(writer));
    EXPECT_EQ(ClipReader::open(path).error(), path.string() + ": not a finished clip file") << c.name;
  }
}

TEST_F(ClipReaderTest, FilesCutShort) {
  ClipWriter writer;
  writer.add_solid(solid_bc1(0xF800));
  writer.add_solid(solid_bc1(0x07E0));
  const std::string whole = writer.bytes();
  const auto path = dir_ / "clip.showclip";
  const std::string short_read = path.string() + ": failed to fill whole buffer";

  // The header is 40 bytes, so this is one byte short.
  ClipWriter::write_bytes(path, whole.substr(0, 39));
  EXPECT_EQ(ClipReader::open(path).error(), short_read) << "inside the header";
  // In this layout the table ends the file; losing 5 bytes breaks its last 12-byte entry.
  ClipWriter::write_bytes(path, whole.substr(0, whole.size() - 5));
  EXPECT_EQ(ClipReader::open(path).error(), short_read) << "inside the table";
  EXPECT_EQ(ClipReader::open(dir_ / "missing").error(), (dir_ / "missing").string() + ": No such file or directory");

  // The table first, then the frames: cut inside the second frame.
  ClipWriter table_first = writer;
  const std::uint64_t frames_at = 40 + 2 * 12;
  table_first.table_offset = 40;
  std::string bytes = whole.substr(0, 40);
  // The offset grows by the size of the frame just listed before the index moves on; swapping the
  // two steps would add the wrong frame's size.
  for (std::size_t i = 0, offset = frames_at; i < 2; offset += writer.frames[i].size(), ++i) {
    std::string entry(12, '\0');
    ClipWriter::put64(entry, 0, offset);
    ClipWriter::put32(entry, 8, static_cast<std::uint32_t>(writer.frames[i].size()));
    bytes += entry;
  }
  // The copied header still points to a table at the end, so the table offset at byte 32 is
  // changed to 40, right behind the header.
  ClipWriter::put64(bytes, 32, 40);
  bytes += writer.frames[0] + writer.frames[1];
  // Header and table are whole, so opening succeeds and the missing byte shows only when frame 1
  // is read.
  ClipWriter::write_bytes(path, bytes.substr(0, bytes.size() - 1));
  auto reader = ClipReader::open(path);
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_TRUE(reader->frame_bc(0)) << "an earlier frame still reads";
  EXPECT_EQ(reader->frame_bc(1).error(), "failed to fill whole buffer");
  EXPECT_TRUE(reader->frame_rgba(0)) << "the reader stays usable";
}

TEST_F(ClipReaderTest, DamagedFramesFailAndLeaveTheReaderUsable) {
  ClipWriter writer;
  writer.add_solid(solid_bc1(0xF800));
  // The explicit length keeps the final zero byte, which would otherwise end the string.
  writer.frames.push_back(std::string("\x10\x05\x00", 3));  // 16 bytes, then a copy from offset 0
  {
    ClipWriter wrong_size;
    wrong_size.width = 4;  // one block instead of the clip's two
    wrong_size.add_solid(solid_bc1(0));
    writer.frames.push_back(wrong_size.frames[0]);
  }
  auto reader = ClipReader::open(write(writer));
  ASSERT_TRUE(reader) << reader.error();
  EXPECT_EQ(reader->frame_bc(1).error(), "snappy: corrupt input");
  // This frame decompresses properly and is refused only by its size: 8 bytes against two blocks
  // of 8.
  EXPECT_EQ(reader->frame_rgba(2).error(), "frame 2 holds 8 bytes, expected 16");
  EXPECT_TRUE(reader->frame_bc(0));
}

TEST_F(ClipReaderTest, TwoThreadsReadDifferentFrames) {
  ClipWriter writer;
  writer.width = 64;
  writer.height = 64;
  const std::uint16_t colours[] = {0xF800, 0x07E0, 0x001F, 0xFFE0};
  for (std::uint16_t colour : colours) writer.add_solid(solid_bc1(colour));
  auto reader = ClipReader::open(write(writer));
  ASSERT_TRUE(reader) << reader.error();
  const auto read_many = [&](std::uint32_t first, int& wrong) {
    for (int round = 0; round < 200; ++round) {
      // Starting at 0 a thread alternates between frames 0 and 2, starting at 1 between 1 and 3,
      // so the two never ask for the same frame.
      const std::uint32_t index = first + static_cast<std::uint32_t>(round % 2) * 2;
      auto blocks = reader->frame_bc(index);
      const auto expected = solid_bc1(colours[index]);
      // Each frame has its own colour, so a last block taken from another frame counts as wrong,
      // as does a failed read.
      if (!blocks || !std::equal(expected.begin(), expected.end(), blocks->bytes.end() - 8)) ++wrong;
    }
  };
  int wrong_a = 0;
  int wrong_b = 0;
  {
    // Each thread writes its own counter. The inner scope joins both threads at its end, so the
    // checks below read the final counts without a lock.
    std::jthread a(read_many, 0u, std::ref(wrong_a));
    std::jthread b(read_many, 1u, std::ref(wrong_b));
  }
  EXPECT_EQ(wrong_a, 0);
  EXPECT_EQ(wrong_b, 0);
}

}  // namespace
