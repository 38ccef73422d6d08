// Whole files read under a cap: refused from their size before anything is
// read, from what they give when their size says nothing (a pipe, a file of
// the proc file system), and refused when they are no regular file at all.
#include "base/read_capped.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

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

}  // namespace
}  // namespace base
