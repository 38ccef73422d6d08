// Damaged packs claiming gigabytes must be refused before anything of that
// size is reserved.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "../tests/packs.hpp"
#include "show_trans/clip/frames.hpp"
#include "show_trans/clip/meta.hpp"
#include "show_trans/clip/pack.hpp"
#include "test_support/largest_allocation.hpp"
#include "test_support/sparse_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using namespace show_trans::clip;
using namespace show_trans_test;

// Far below the claimed sizes, above the readers' own buffers.
constexpr std::size_t kSmall = 256 * 1024;

class DamagedPack : public testing::Test {
 protected:
  test_support::TempDir dir;
  std::filesystem::path path = dir / "damaged.stk";

  // A file of 200 bytes starting with `start`.
  void write_small_file(std::vector<std::uint8_t> start) {
    start.resize(200, ' ');
    write_bytes(path, start);
    test_support::reset_largest_allocation();
  }
};

TEST_F(DamagedPack, AHeaderLengthOf4GiBIsAShortReadBeforeAnyReservation) {
  write_small_file({'S', 'T', 'K', '1', 0xff, 0xff, 0xff, 0xff, '{'});
  EXPECT_EQ(Pack::open(path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(test_support::largest_allocation(), kSmall);
  EXPECT_EQ(Pack::load_header(path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(test_support::largest_allocation(), kSmall);

  // A reader that does not know the length reads in bounded steps.
  base::OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  BufferedReader unknown_length(file.get(), 8192);
  EXPECT_EQ(Pack::read_header(unknown_length, path).error(), path.string() + ": failed to fill whole buffer");
  EXPECT_LT(test_support::largest_allocation(), kSmall);
}

TEST_F(DamagedPack, AFrameCountOf4GIsAShortIndexBeforeAnyReservation) {
  const std::string header = header_text(0xffffffff);
  std::vector<std::uint8_t> bytes = pack_file(header, {}, {});
  bytes.resize(bytes.size() - 4);
  put_le(bytes, 0xffffffff, 4);
  ASSERT_LE(bytes.size(), 200u);
  write_small_file(bytes);
  EXPECT_EQ(Pack::open(path).error(), path.string() + ": index cut short");
  EXPECT_LT(test_support::largest_allocation(), kSmall);
}

TEST_F(DamagedPack, FramesFarIntoASparsePackCostOnlyTheirOwnLength) {
  // Four 4-byte codes (one transparent row of 2 pixels each) just short of
  // 1 GiB into the frame data; the gap before them is a hole in the file.
  constexpr std::uint64_t kFar = 1ull << 30;
  const std::vector<RawEntry> entries{{kFar, 4}, {kFar + 4, 4}, {kFar + 8, 4}, {kFar + 12, 4}};
  const std::vector<std::uint8_t> head = pack_file(header_text(4), entries, {});
  write_small_file({});
  write_bytes(path, head);
  const std::vector<std::uint8_t> codes{2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
  {
    base::OwnedFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::pwrite(file.get(), codes.data(), codes.size(), static_cast<off_t>(head.size() + kFar)),
              static_cast<ssize_t>(codes.size()));
  }
  test_support::reset_largest_allocation();
  const auto pack = Pack::open(path);
  ASSERT_TRUE(pack) << pack.error();
  EXPECT_EQ(pack->data.size(), 16u) << "the four codes, not everything before them";
  // The read-through buffer (1 MiB) is the largest thing the opening takes.
  EXPECT_LE(test_support::largest_allocation(), std::size_t{1} << 20);
  std::vector<std::uint8_t> frame;
  for (std::uint32_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(pack->decode_into(i, frame)) << i;
    EXPECT_EQ(frame, std::vector<std::uint8_t>(8, 0));
  }
}

// Bytes this process has read through system calls so far.
std::uint64_t bytes_read() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.starts_with("rchar:")) return std::stoull(line.substr(6));
  }
  return 0;
}

// A pack is read to what its index names: 8 GiB behind its frames, or its
// frames named many times over, cost no more than the frames themselves.
TEST_F(DamagedPack, OnlyWhatTheIndexNamesIsRead) {
  const std::vector<std::uint8_t> code{2, 0, 0, 0};
  struct Case {
    const char* name;
    std::vector<RawEntry> entries;
  };
  for (const Case& c : {Case{"one frame", {{0, 4}}},
                        Case{"the same frame named five times", {{0, 4}, {0, 4}, {0, 4}, {0, 4}, {0, 4}}},
                        Case{"overlapping frames", {{0, 4}, {2, 2}, {0, 3}}}}) {
    SCOPED_TRACE(c.name);
    write_bytes(path, pack_file(header_text(static_cast<std::uint32_t>(c.entries.size())), c.entries, code));
    std::filesystem::resize_file(path, 8ull << 30);
    const std::uint64_t before = bytes_read();
    const auto pack = Pack::open(path);
    ASSERT_TRUE(pack) << pack.error();
    EXPECT_LT(bytes_read() - before, std::uint64_t{1} << 20) << "read of a pack of 8 GiB";
    std::vector<std::uint8_t> frame;
    EXPECT_TRUE(pack->decode_into(0, frame));
  }
}

// A named pipe in a pack's place is refused at once, with no writer.
TEST_F(DamagedPack, APipeIsRefusedAtOnce) {
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(Pack::open(path).error(), path.string() + ": not a regular file");
  EXPECT_EQ(Pack::load_header(path).error(), path.string() + ": not a regular file");
}

// A stinger source folder whose files claim 512 MiB (holding nothing) is
// refused from their sizes, before anything of them is read.
TEST(HugeSourceFiles, AreRefusedBeforeTheyAreRead) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir / "frames");
  const std::filesystem::path meta = dir / "meta.json", frame = webp_frame_path(dir.path(), 0);
  test_support::write_sparse(meta, "{", 512ull << 20);
  test_support::write_sparse(frame, "RIFF", 512ull << 20);
  test_support::reset_largest_allocation();
  EXPECT_EQ(read_meta(dir.path()).error(), meta.string() + ": larger than 1048576 bytes");
  EXPECT_EQ(read_frame(dir.path(), 0, 1080, 1920).error(), frame.string() + ": larger than 67108864 bytes");
  EXPECT_LT(test_support::largest_allocation(), kSmall);
}

}  // namespace
