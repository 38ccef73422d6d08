#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "crashlog/crashlog.hpp"
#include "test_support/temp_dir.hpp"

namespace crashlog {
namespace {
namespace fs = std::filesystem;

class LogFolder : public ::testing::Test {
 protected:
  // A log of `bytes` bytes that ends with a whole line.
  void fill(const std::string& name, std::uint64_t bytes) {
    std::string text(bytes, 'x');
    if (!text.empty()) text.back() = '\n';
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) { return base::read_file(dir_ / name).value_or("<missing>"); }

  test_support::TempDir temp_;
  const fs::path& dir_ = temp_.path();
  const std::chrono::system_clock::time_point now_ = std::chrono::system_clock::time_point{} +
                                                     std::chrono::seconds(1'800'000'000);
};

// A 100-byte message makes a 126-byte line: 24 for the stamp, a blank, the
// message and the line feed.
TEST_F(LogFolder, RotatesOnlyWhenTheLineWouldPassTheLimit) {
  const std::string message(100, 'm');
  struct Case {
    std::uint64_t existing;
    bool rotates;
  };
  for (const Case c : {Case{5'242'754, false}, Case{5'242'755, true}, Case{5'242'780, true}, Case{0, false}}) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fill("studio.log", c.existing);
    auto log = Log::open(dir_);
    ASSERT_TRUE(log);
    log->append(message, now_);
    SCOPED_TRACE(c.existing);
    EXPECT_EQ(fs::exists(dir_ / "studio.1.log"), c.rotates);
    if (c.rotates) {
      EXPECT_EQ(fs::file_size(dir_ / "studio.1.log"), c.existing);
      EXPECT_EQ(log->size(), 126u);
      EXPECT_EQ(read("studio.log"), "2027-01-15T08:00:00.000Z " + message + "\n");
    } else {
      EXPECT_EQ(log->size(), c.existing + 126);
    }
  }
}

// A file that ends inside a line gets a line break before the next line, and
// that byte counts: the file reaches the limit exactly and never passes it.
TEST_F(LogFolder, TheAddedLineBreakCountsTowardsTheLimit) {
  const std::string message(100, 'm');
  struct Case {
    std::uint64_t existing;  // bytes, the last one inside a line
    bool rotates;
  };
  for (const Case c : {Case{5'242'753, false}, Case{5'242'754, true}, Case{5'242'879, true}}) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "studio.log", std::ios::binary) << std::string(c.existing, 'x');
    auto log = Log::open(dir_);
    ASSERT_TRUE(log);
    log->append(message, now_);
    SCOPED_TRACE(c.existing);
    EXPECT_EQ(fs::exists(dir_ / "studio.1.log"), c.rotates);
    EXPECT_LE(fs::file_size(dir_ / "studio.log"), kRotateBytes);
    EXPECT_EQ(log->size(), fs::file_size(dir_ / "studio.log"));
    if (!c.rotates) {
      EXPECT_EQ(log->size(), kRotateBytes);
    }
  }
}

TEST_F(LogFolder, KeepsThreeOlderFilesAndDropsTheFourth) {
  fill("studio.log", kRotateBytes);
  std::ofstream(dir_ / "studio.1.log") << "one";
  std::ofstream(dir_ / "studio.2.log") << "two";
  std::ofstream(dir_ / "studio.3.log") << "three";
  auto log = Log::open(dir_);
  ASSERT_TRUE(log);
  log->append("after", now_);
  EXPECT_EQ(fs::file_size(dir_ / "studio.1.log"), kRotateBytes);
  EXPECT_EQ(read("studio.2.log"), "one");
  EXPECT_EQ(read("studio.3.log"), "two");
  EXPECT_FALSE(fs::exists(dir_ / "studio.4.log"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);
}

// While the folder is unreachable every line is lost and nothing shifts; once
// it is back, the log resumes without having pushed out its history.
TEST_F(LogFolder, FailedReopensNeverShiftTheHistoryAgain) {
  fill("studio.log", kRotateBytes);
  std::ofstream(dir_ / "studio.1.log") << "one";
  auto log = Log::open(dir_);
  ASSERT_TRUE(log);
  const fs::path away = dir_.string() + "-away";
  fs::rename(dir_, away);
  for (int i = 0; i < 5; ++i) log->append("lost", now_);
  EXPECT_FALSE(log->is_open());
  fs::rename(away, dir_);

  log->append("back", now_);
  EXPECT_EQ(read("studio.1.log"), "one") << "the failed rotation did not shift";
  EXPECT_FALSE(fs::exists(dir_ / "studio.2.log"));
  log->append("next", now_);
  EXPECT_EQ(read("studio.2.log"), "one") << "a written line allows the next rotation";
  EXPECT_EQ(read("studio.log"), "2027-01-15T08:00:00.000Z next\n");
}

// A full disk takes only part of a line; the next line starts on a line of
// its own instead of continuing the torn one. RLIMIT_FSIZE stands in for the
// full disk: a write past it is cut short.
TEST_F(LogFolder, ALineAfterAShortWriteStartsOnItsOwnLine) {
  auto log = Log::open(dir_);
  ASSERT_TRUE(log);
  log->append("before", now_);
  rlimit normal{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &normal), 0);
  const rlimit full{fs::file_size(dir_ / "studio.log") + 10, normal.rlim_max};
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  log->append("written while the disk fills up", now_);
  log->append("lost on the full disk", now_);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &normal), 0);
  signal(SIGXFSZ, previous);

  log->append("after", now_);
  EXPECT_EQ(read("studio.log"),
            "2027-01-15T08:00:00.000Z before\n"
            "2027-01-15\n"
            "2027-01-15T08:00:00.000Z after\n");
  EXPECT_EQ(log->size(), fs::file_size(dir_ / "studio.log"));
}

// The same for a file that an earlier run left inside a line.
TEST_F(LogFolder, AFileEndingInsideALineGetsItsNextLineOnALineOfItsOwn) {
  std::ofstream(dir_ / "studio.log") << "2027-01-15T07:59:59.000Z wh";
  auto log = Log::open(dir_);
  ASSERT_TRUE(log);
  log->append("after", now_);
  EXPECT_EQ(read("studio.log"), "2027-01-15T07:59:59.000Z wh\n2027-01-15T08:00:00.000Z after\n");
}

TEST_F(LogFolder, FilesArePrivate) {
  auto log = Log::open(dir_);
  ASSERT_TRUE(log);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "studio.log").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(PageText, KeepsFourThousandCharactersWithoutCarriageReturns) {
  EXPECT_EQ(page_text("a\r\nb"), "a\nb");
  EXPECT_EQ(page_text(std::string(5000, 'z')), std::string(4000, 'z'));
  std::string wide;
  for (int i = 0; i < 4001; ++i) wide += "\xE2\x82\xAC";  // one character, three bytes
  EXPECT_EQ(page_text(wide).size(), 4000u * 3);
  EXPECT_EQ(page_text("tab\tkept"), "tab\tkept");
}

}  // namespace
}  // namespace crashlog
