/*
 * Checks the show log on disk: its lines, permissions, change of file at the size limit, pruning
 * and errors. open() prepares the folder, removes old logs and creates a file named after the
 * given millisecond stamp. write() cleans an event and adds its line to a buffer, which reaches
 * the disk on a flush, when it fills up or when the recorder is destroyed. Each test works in its
 * own temporary folder, so the names found there are exact.
 */
#include "show/recorder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/files.hpp"
#include "test_support/temp_dir.hpp"

namespace show::record {
namespace {

namespace fs = std::filesystem;
using namespace showdirector::types;

// A set makes the comparison independent of the order in which the folder is listed.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // The mask removes the file type and leaves the permission bits.
  return info.st_mode & 0777;
}

// A chat line of about 330 bytes, the longest a chat can make.
Event long_chat() { return event::Chat{"ann", std::string(300, 'x'), false}; }
// Camera names are not cut: a line of about 64 KiB fills a file quickly.
Event huge_camera() { return event::CamAdd{{1, std::string(64 * 1024, 'c'), {}}}; }

TEST(Recorder, WritesCleanedLinesToAPrivateFile) {
  test_support::TempDir temp;
  const fs::path dir = temp / "show/recordings";
  auto recorder = Recorder::open(dir, 1000);
  ASSERT_TRUE(recorder) << recorder.error();
  EXPECT_EQ(recorder->path(), dir / "1000.showlog");
  ASSERT_TRUE(recorder->write(1'500'000, event::Gift{"ann", "Rose", 5, 2}));
  ASSERT_TRUE(recorder->write(1'516'667, event::Chat{"  Ann Lee #1 ", "a\tb\n#tag  ", true}));
  ASSERT_TRUE(recorder->write(1'516'667, event::Beat{std::numeric_limits<float>::quiet_NaN(), true, 0.5f}));
  // The file is read before and after the flush, which tells a buffered line from a lost one.
  EXPECT_EQ(base::read_file(recorder->path()), "") << "lines wait in the buffer until a flush";
  ASSERT_TRUE(recorder->flush());
  EXPECT_EQ(base::read_file(recorder->path()),
            "1500000 gift ann Rose 5 2\n1516667 chat Ann_Lee__1 1 a b _tag\n1516667 beat 0 1 0.5\n");
  // Both folders that open() had to create are closed to other users, not just the inner one.
  EXPECT_EQ(mode_of(dir), 0700u);
  EXPECT_EQ(mode_of(temp / "show"), 0700u);
  EXPECT_EQ(mode_of(recorder->path()), 0600u);
}

TEST(Recorder, DroppingWritesTheBufferOut) {
  test_support::TempDir temp;
  fs::path path;
  {
    // The inner scope destroys the recorder without a flush() call, so the line can only come from
    // its destruction. The path is copied out first.
    auto recorder = Recorder::open(temp.path(), 7);
    ASSERT_TRUE(recorder);
    ASSERT_TRUE(recorder->write(0, event::Drop{}));
    path = recorder->path();
  }
  EXPECT_EQ(base::read_file(path), "0 drop\n");
}

TEST(Recorder, ANewFileAtTheSizeLimit) {
  struct Case {
    Time clock;
    std::uint64_t stamp;
  };
  // Opened at 1000 ms: the next file is named after the opening time plus the
  // show clock, and always later than the one before.
  const Case cases[] = {{0, 1001}, {5'000'000, 6000}};
  for (const Case& c : cases) {
    test_support::TempDir temp;
    auto recorder = Recorder::open(temp.path(), 1000);
    ASSERT_TRUE(recorder);
    const fs::path first = recorder->path();
    std::uint64_t lines = 0;
    // The path changes during the write that finds the file full, and that line goes into the new
    // file. The limit of 1000 lines ends the loop if the change does not happen.
    while (recorder->path() == first && lines < 1000) {
      ASSERT_TRUE(recorder->write(c.clock, huge_camera()));
      ++lines;
    }
    ASSERT_TRUE(recorder->flush());
    EXPECT_EQ(recorder->path(), temp / (std::to_string(c.stamp) + ".showlog"));
    const std::uintmax_t full = fs::file_size(first);
    // The new file holds exactly one line, so its size is the length of a line for the checks
    // below.
    const std::uintmax_t line = fs::file_size(recorder->path());
    EXPECT_GE(full, Recorder::kMaxBytes) << "a file grows past the limit by at most one line";
    EXPECT_LT(full, Recorder::kMaxBytes + line);
    EXPECT_EQ(full + line, lines * line) << "every line landed in one of the two files";
  }
}

TEST(Recorder, PrunesToTheNewestSixteenLogs) {
  test_support::TempDir temp;
  for (int stamp = 1; stamp <= 16; ++stamp) std::ofstream(temp / (std::to_string(stamp) + ".showlog")) << "x";
  // These names must survive: they have another ending, no number, a negative number or one too
  // large for 64 bits.
  const std::set<std::string> others = {"notes.txt", "abc.showlog", "17.log", "99999999999999999999.showlog",
                                        "1.showlog.bak", "-3.showlog"};
  for (const std::string& name : others) std::ofstream(temp / name) << "x";
  fs::create_directory(temp / "0.showlog");  // a folder is never a log file

  auto recorder = Recorder::open(temp.path(), 100);
  ASSERT_TRUE(recorder);
  std::set<std::string> expected = others;
  expected.insert("0.showlog");
  // Sixteen logs remain with the new one counted, so fifteen of the old ones stay, 2 to 16.
  for (int stamp = 2; stamp <= 16; ++stamp) expected.insert(std::to_string(stamp) + ".showlog");
  expected.insert("100.showlog");
  EXPECT_EQ(names_in(temp.path()), expected) << "only the oldest log went";
}

// "+1" is read as stamp 1. With it there are 17 old logs and room for 15 beside the new one, so
// the two lowest stamps, 1 and 2, go.
TEST(Recorder, AStampWithAPlusSignCountsAsALog) {
  test_support::TempDir temp;
  for (int stamp = 2; stamp <= 17; ++stamp) std::ofstream(temp / (std::to_string(stamp) + ".showlog")) << "x";
  std::ofstream(temp / "+1.showlog") << "x";
  ASSERT_TRUE(Recorder::open(temp.path(), 100));
  EXPECT_FALSE(fs::exists(temp / "+1.showlog"));
  EXPECT_FALSE(fs::exists(temp / "2.showlog"));
  EXPECT_TRUE(fs::exists(temp / "3.showlog"));
}

TEST(Recorder, Failures) {
  test_support::TempDir temp;
  std::ofstream(temp / "file") << "x";
  // A plain file stands where the parent folder should be, so the folder cannot be created and
  // open() reports the path.
  const auto blocked = Recorder::open(temp / "file/recordings", 1);
  ASSERT_FALSE(blocked);
  EXPECT_NE(blocked.error().find("file/recordings"), std::string::npos) << blocked.error();

  // A full disk shows once the buffer has to go out.
  fs::create_symlink("/dev/full", temp / "5.showlog");
  auto recorder = Recorder::open(temp.path(), 5);
  ASSERT_TRUE(recorder) << recorder.error();
  // A default expected<void> counts as success, which lets the loop start. It ends at the first
  // write that fails.
  std::expected<void, std::string> written;
  for (int i = 0; i < 100 && written; ++i) written = recorder->write(0, long_chat());
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "cannot write " + (temp / "5.showlog").string() + ": No space left on device");
}

}  // namespace
}  // namespace show::record
