// Whole files read under a cap: refused from their size before anything is
// read, from what they give when their size says nothing (a pipe, a file of
// the proc file system), and refused when they are no regular file at all.
#include "base/read_capped.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/owned_fd.hpp"
#include "test_support/sparse_file.hpp"
#include "test_support/temp_dir.hpp"

namespace base {
namespace {

std::string reason(const std::expected<std::string, ReadFailure>& read) {
  return read ? "read " + std::to_string(read->size()) : (read.error().too_large ? "too large: " : "") + read.error().reason;
}

TEST(ReadCapped, RegularFilesUpToTheCap) {
  test_support::TempDir dir;
  std::ofstream(dir / "ten") << "0123456789";
  std::ofstream(dir / "empty");
  test_support::write_sparse(dir / "huge", "GKCH", 512ull << 20);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::uint64_t cap;
    std::string seen;
  };
  for (const Case& c : {Case{"ten", 10, "read 10"}, Case{"ten", 9, "too large: larger than 9 bytes"},
                        Case{"empty", 0, "read 0"}, Case{"huge", 64ull << 20, "too large: larger than 67108864 bytes"},
                        Case{"missing", 10, "No such file or directory"}, Case{".", 10, "not a regular file"},
                        // No writer: opened without blocking, and refused.
                        Case{"pipe", 10, "not a regular file"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reason(read_capped(dir / c.name, c.cap)), c.seen);
  }
  EXPECT_EQ(read_capped(dir / "ten", 10).value(), "0123456789");
}

TEST(ReadCapped, AFileWhoseSizeSaysNothingStopsPastTheCap) {
  // The proc file system gives every file the size 0.
  EXPECT_EQ(reason(read_capped("/proc/self/status", 16)), "too large: larger than 16 bytes");
  EXPECT_TRUE(read_capped("/proc/self/status", 1 << 20)->starts_with("Name:"));
}

TEST(ReadCapped, APipeIsReadToItsEndUnderTheCap) {
  for (const std::uint64_t cap : {5u, 4u}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    OwnedFd out(ends[0]);
    {
      OwnedFd in(ends[1]);
      ASSERT_EQ(::write(in.get(), "hello", 5), 5);
    }
    EXPECT_EQ(reason(read_capped(out.get(), cap)), cap == 5 ? "read 5" : "too large: larger than 4 bytes");
  }
}

// The process's resident memory at its peak, in bytes, since the last reset.
std::uint64_t resident_peak() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stoull(line.substr(6)) * 1024;
  }
  return 0;
}

void reset_resident_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A stream of unknown length read up to its cap is never held twice over
// (growing one buffer by copying held the old and the new: about twice).
TEST(ReadCapped, AStreamAtItsCapIsHeldOnce) {
  constexpr std::size_t kSize = 48u << 20;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  OwnedFd out(ends[0]);
  std::jthread writer([in = OwnedFd(ends[1])] {
    const std::vector<char> piece(1 << 20, 'z');
    for (std::size_t sent = 0; sent < kSize; sent += piece.size()) {
      for (std::size_t at = 0; at < piece.size();) {
        const ssize_t n = ::write(in.get(), piece.data() + at, piece.size() - at);
        if (n <= 0) return;
        at += static_cast<std::size_t>(n);
      }
    }
  });
  reset_resident_peak();
  const std::uint64_t before = resident_peak();
  const auto read = read_capped(out.get(), kSize);
  const std::uint64_t grown = resident_peak() - before;
  ASSERT_TRUE(read) << read.error().reason;
  EXPECT_EQ(read->size(), kSize);
  EXPECT_LT(grown, kSize * 3 / 2) << "peak resident growth while reading " << kSize << " bytes";
}

}  // namespace
}  // namespace base
