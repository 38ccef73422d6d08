// Files from outside are opened without ever waiting for a writer, and only
// regular files are given out: a named pipe with no writer, a device and a
// folder are refused at once; beneath a folder, no step leaves it.
#include "base/open_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "test_support/temp_dir.hpp"

namespace base {
namespace {

namespace fs = std::filesystem;

// Folds a result into one string, so a table row can compare success and failure alike. The
// descriptor's flags are read back because O_NONBLOCK, if left set, would change how later reads
// behave.
std::string outcome(const std::expected<OwnedFd, OpenFailure>& opened) {
  if (!opened) return opened.error().reason;
  const int flags = ::fcntl(opened->get(), F_GETFL);
  return (flags & O_NONBLOCK) != 0 ? "opened, still non-blocking" : "opened";
}

struct Fixture {
  // Declared before folder, whose initializer uses it.
  test_support::TempDir top;
  fs::path folder = top / "package";
  Fixture() {
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "file") << "bytes";
    std::ofstream(top / "private") << "bytes";
    // Nothing ever opens this pipe for writing, so a plain blocking open for reading would hang
    // the test.
    EXPECT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The target lies outside folder: open_regular follows the link, open_regular_beneath refuses
    // it.
    fs::create_symlink(top / "private", folder / "link");
    fs::create_symlink("/dev/zero", folder / "device");
  }
};

TEST(OpenRegular, OnlyRegularFilesAndNeverWaiting) {
  Fixture f;
  struct Case {
    fs::path path;
    std::string seen;
  };
  for (const Case& c : {Case{f.folder / "sub" / "file", "opened"}, Case{f.folder / "link", "opened"},
                        Case{f.folder / "pipe", "not a regular file"}, Case{"/dev/null", "not a regular file"},
                        Case{f.folder / "device", "not a regular file"}, Case{f.folder, "not a regular file"},
                        Case{f.folder / "missing", "No such file or directory"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(outcome(open_regular(c.path)), c.seen);
  }
  // A refusal because of the file's type comes with error 0, while a failed open carries the errno
  // value.
  EXPECT_EQ(open_regular(f.folder / "pipe").error().error, 0);
  EXPECT_EQ(open_regular(f.folder / "missing").error().error, ENOENT);
}

TEST(OpenRegular, BeneathAFolderNoStepLeavesIt) {
  Fixture f;
  // An O_PATH descriptor cannot be read from; it only marks the folder where lookups start.
  const OwnedFd dir(::open(f.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(dir);
  struct Case {
    fs::path relative;
    std::string seen;
  };
  const std::string leaves = std::generic_category().message(EXDEV);
  // "sub/../sub/file" goes up a level but stays inside the folder, so it opens. "../private", the
  // path through f.top and the link all reach the same outside file and give the EXDEV text.
  for (const Case& c : {Case{"sub/file", "opened"}, Case{"sub/../sub/file", "opened"}, Case{"../private", leaves},
                        Case{f.top / "private", leaves}, Case{"link", leaves}, Case{"pipe", "not a regular file"},
                        Case{"sub", "not a regular file"}, Case{"missing", "No such file or directory"}}) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(outcome(open_regular_beneath(dir.get(), c.relative)), c.seen);
  }
}

}  // namespace
}  // namespace base
