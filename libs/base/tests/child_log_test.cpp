/*
 * Checks how lines written by child processes become log entries: first the reading of a single
 * line, then the following of several pipes at once. The second test plays the children itself by
 * writing to pipes, then compares what the sink received with what each pipe was given.
 */
#include "base/child_log.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "test_support/eventually.hpp"

namespace base {
namespace {

TEST(ChildLine, TheLevelAndMessageOfEachLine) {
  struct Case {
    const char* line;
    LogLevel level;
    const char* message;
  };
  // A stamp followed by a known level is removed and the level used. Other lines are kept whole
  // and logged as errors, so nothing is lost: the usage text has no stamp, and "debug" is not
  // among the levels accepted here.
  for (const Case& c : {Case{"2026-12-17T08:00:00.000Z info serving /run/cam", LogLevel::info, "lensport: serving /run/cam"},
                        Case{"2026-12-17T08:00:00.000Z error refused client uid=7", LogLevel::error,
                             "lensport: refused client uid=7"},
                        Case{"usage: lensport [--dir FOLDER]", LogLevel::error, "lensport: usage: lensport [--dir FOLDER]"},
                        Case{"2026-12-17T08:00:00.000Z debug x", LogLevel::error,
                             "lensport: 2026-12-17T08:00:00.000Z debug x"}}) {
    const auto [level, message] = child_line("lensport", c.line);
    EXPECT_EQ(level, c.level) << c.line;
    EXPECT_EQ(message, c.message);
  }
}

// Two children write whole lines, a line in two writes and a last line without
// its line break; every line reaches the sink once, in each child's order.
TEST(ChildLog, PassesOnTheLinesOfEveryFollowedChildUntilItEnds) {
  std::mutex mutex;
  std::vector<std::pair<LogLevel, std::string>> seen;
  ChildLog follower("scenewright", [&](LogLevel level, std::string_view line) {
    // The sink and the test body both use seen, and the sink may run on another thread, hence the
    // mutex.
    std::lock_guard lock(mutex);
    seen.emplace_back(level, line);
  });
  int first[2], second[2];
  ASSERT_EQ(::pipe(first), 0);
  ASSERT_EQ(::pipe(second), 0);
  // The read end is handed over; the test keeps the write ends and closes them itself.
  follower.follow(OwnedFd(first[0]));
  follower.follow(OwnedFd(second[0]));
  const auto write_text = [](int fd, std::string_view text) {
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  // The second line stops in the middle of its level, so it can be read as an error line only
  // after the rest arrives in a later write.
  write_text(first[1], "2026-12-17T08:00:00.000Z info ready\n2026-12-17T08:00:00.000Z err");
  write_text(second[1], "no stamp here\n");
  write_text(first[1], "or no scene\n");
  // With no line break, this text is complete only when the write end is closed.
  write_text(second[1], "cut short");
  ::close(first[1]);
  ::close(second[1]);
  const auto count = [&] {
    std::lock_guard lock(mutex);
    return seen.size();
  };
  // Waits for all four lines before stopping, so the result does not depend on what stop does with
  // unread text.
  ASSERT_TRUE(test_support::eventually([&] { return count() == 4; }));
  follower.stop();
  std::lock_guard lock(mutex);
  const std::vector<std::pair<LogLevel, std::string>> first_child = {
      {LogLevel::info, "scenewright: ready"}, {LogLevel::error, "scenewright: no scene"}};
  const std::vector<std::pair<LogLevel, std::string>> second_child = {
      {LogLevel::error, "scenewright: no stamp here"}, {LogLevel::error, "scenewright: cut short"}};
  std::vector<std::pair<LogLevel, std::string>> of_first, of_second;
  for (const auto& line : seen) {
    // The order between the two children is not fixed, so the lines are sorted by origin and the
    // order is checked within each child.
    const bool from_second = line.second == "scenewright: no stamp here" || line.second == "scenewright: cut short";
    (from_second ? of_second : of_first).push_back(line);
  }
  EXPECT_EQ(of_first, first_child);
  EXPECT_EQ(of_second, second_child);
}

}  // namespace
}  // namespace base
