// The operator's command files: the director file's echo, queue and
// commands, the trigger names, the burst file, and when files are read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/detail/cine/drive/command_files.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace drive = render::cine::drive;
using namespace std::chrono_literals;
using Clock = render::hotreload::Watch::Clock;
using core::fx_channels::Channel;

void write(const std::filesystem::path& path, const std::string& text, std::time_t seconds) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement. The time
  // has to be set after that, or a late flush would put the current time back over it.
  std::ofstream(path, std::ios::binary) << text;
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class CommandFiles : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  // The polls take their time as an argument, so a test steps through the quarter-second interval
  // by adding to this value instead of sleeping.
  Clock::time_point now = Clock::time_point{} + 1h;
  std::filesystem::path path = dir / "director.cmd";
  std::optional<drive::WatchedFile> file;
  std::ostringstream err;

  // The file as it stood when the scene was set, then `text` written over it.
  void rewrite(const std::string& text) {
    write(path, "before", 1000);
    // The watch has to start between the two writes: text that is already there when watching
    // begins does not count as a change. The stamps 1000 and 2000 make the change visible however
    // fast the two writes follow each other.
    file = drive::watch_file(path);
    write(path, text, 2000);
  }
};

TEST_F(CommandFiles, TheDirectorFileIsEchoedTrimmedAndQueuedWhole) {
  // The echo drops white space at both ends and turns each inner newline into "; ", so "  a\nb\n"
  // is shown as "a; b". A carriage return before a newline stays in the echo.
  struct Case {
    std::string text;
    std::string echo;
  } const cases[] = {
      {"  a\nb\n", "director.cmd: a; b\n"},
      {"on glitch", "director.cmd: on glitch\n"},
      {"on aura\r\noff aura", "director.cmd: on aura\r; off aura\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    err.str("");
    // A fresh watch for each case lets them share one `now` without the interval of the previous
    // round holding the poll back.
    rewrite(c.text);
    std::vector<std::string> queue;
    drive::poll_director(file, now, queue, err);
    EXPECT_EQ(err.str(), c.echo);
    EXPECT_EQ(queue, std::vector<std::string>{c.text});
  }
}

TEST_F(CommandFiles, ADirectorFilePastTheCapIsNotReadAndSaysSo) {
  struct Case {
    std::size_t size;
    bool queued;
    std::string said;  // how the echo starts
  } const cases[] = {
      {drive::kCommandFileCap, true, "director.cmd: ###"},
      {drive::kCommandFileCap + 1, false, "director.cmd: larger than 262144 bytes, not read\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    err.str("");
    std::string text(c.size, '#');
    // The leading newline is trimmed from the echo, which therefore starts with "###". It still
    // counts towards the size: the second text would fit the cap after trimming, yet it is
    // refused.
    text.front() = '\n';
    rewrite(text);
    std::vector<std::string> queue;
    drive::poll_director(file, now, queue, err);
    EXPECT_EQ(queue.size(), c.queued ? 1u : 0u);
    EXPECT_TRUE(err.str().starts_with(c.said)) << err.str().substr(0, 80);
  }
}

// The poll at `now` finds no change but still opens the 250 ms interval. The one at 100 ms is
// turned away without restarting it, so the poll at exactly 250 ms is due and reads the new text.
TEST_F(CommandFiles, AFileIsReadOnlyWhenItChangesAndAtMostEveryQuarterSecond) {
  write(path, "on aura", 1000);
  file = drive::watch_file(path);
  std::vector<std::string> queue;
  drive::poll_director(file, now, queue, err);
  EXPECT_TRUE(queue.empty()) << "a file already there waits for a change";
  write(path, "on orbit", 2000);
  drive::poll_director(file, now + 100ms, queue, err);
  EXPECT_TRUE(queue.empty()) << "the second change within 250 ms waits";
  drive::poll_director(file, now + 250ms, queue, err);
  EXPECT_EQ(queue, std::vector<std::string>{"on orbit"});
}

TEST_F(CommandFiles, DeletedUnreadableAndNonUtf8FilesAreIgnored) {
  rewrite("on aura");
  std::filesystem::remove(path);
  std::vector<std::string> queue;
  drive::poll_director(file, now, queue, err);
  write(path, "on \xff aura", 3000);
  // A full second later the interval has passed, so it is the byte 0xff, which cannot occur in
  // UTF-8, that keeps the text out of the queue and the echo.
  drive::poll_director(file, now + 1s, queue, err);
  std::optional<drive::WatchedFile> absent;
  drive::poll_director(absent, now + 2s, queue, err);
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(err.str(), "");
}

TEST(DirectorQueue, ARejectedCommandIsPrintedAndTheRestStillApply) {
  core::fx_channels::Forced forced;
  std::vector<std::string> queue{"on aura", "spin everything", "on orbit 0.5"};
  std::ostringstream err;
  drive::apply_director_queue(queue, forced, 8.0f, err);
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(forced.channels.contains(Channel::Aura));
  ASSERT_TRUE(forced.channels.contains(Channel::Orbit));
  EXPECT_EQ(forced.channels.at(Channel::Orbit).level, 0.5f);
  // A second record supplies the expected message, so the test does not depend on the wording of
  // the error.
  core::fx_channels::Forced probe;
  const auto rejected = probe.apply("spin everything", 8.0f);
  ASSERT_FALSE(rejected);
  EXPECT_EQ(err.str(), rejected.error() + "\n");
}

TEST(TriggerNames, NamesAreSplitAtWhiteSpaceAndCommas) {
  // Runs of separators yield no empty names, and Unicode spaces such as U+00A0 and U+2003 separate
  // as well.
  struct Case {
    std::string text;
    std::vector<std::string> names;
  } const cases[] = {
      {"spark, glow  all", {"spark", "glow", "all"}},
      {",,\n\t", {}},
      {"a\u00a0b\u2003c,d", {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(drive::trigger_names(c.text), c.names);
  }
}

TEST(TriggerNames, OnlyTheFirst4096CharactersCount) {
  // The 4090 commas leave room for six characters, "é" and "abcde". A limit counted in bytes would
  // stop one letter earlier, since "é" takes two.
  const std::string text = std::string(4090, ',') + "\u00e9abcdefghij" + std::string(899, 'x');
  ASSERT_EQ(text.size(), 5001u);  // 5000 characters, one of two bytes
  EXPECT_EQ(drive::trigger_names(text), std::vector<std::string>{"\u00e9abcde"});
}

TEST(BurstAsk, TheFirstNumberIsTheLevelAndTheNextTheRampTime) {
  // Words that are not numbers are skipped, and a missing second number takes the default of 0.9.
  // The ask keeps the numbers as written; it is `BurstRamp::set` that lowers 1.5 to 1 and raises
  // 0.1 s to 0.25 s.
  struct Case {
    std::string text;
    std::optional<drive::BurstAsk> ask;
    float level;  // after BurstRamp::set
    float ramp_s;
  } const cases[] = {
      {"go 0.8 now 2", drive::BurstAsk{0.8f, 2.0f}, 0.8f, 2.0f},
      {"1.5", drive::BurstAsk{1.5f, 0.9f}, 1.0f, 0.9f},
      {"0.5 0.1", drive::BurstAsk{0.5f, 0.1f}, 0.5f, 0.25f},
      {"loud and long", std::nullopt, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(drive::burst_ask(c.text, 0.9f), c.ask);
    if (!c.ask) continue;
    core::inner::BurstRamp ramp;
    ramp.set(c.ask->level, c.ask->seconds);
    EXPECT_FLOAT_EQ(ramp.target, c.level);
    EXPECT_FLOAT_EQ(ramp.ramp_s, c.ramp_s);
  }
}

TEST_F(CommandFiles, TheBurstAndTriggerFilesAreReadOnlyWhileWanted) {
  const std::filesystem::path burst = dir / "inner.burst";
  write(burst, "", 1000);
  std::optional<drive::WatchedFile> burst_file = drive::watch_file(burst);
  write(burst, "0.7 3", 2000);
  core::inner::BurstRamp ramp;
  drive::poll_burst(burst_file, now, false, ramp, 0.9f);
  EXPECT_EQ(ramp, core::inner::BurstRamp{});
  // The same `now` works here because the unwanted poll before it neither used up the change nor
  // opened the interval.
  drive::poll_burst(burst_file, now, true, ramp, 0.9f);
  EXPECT_FLOAT_EQ(ramp.target, 0.7f);
  EXPECT_FLOAT_EQ(ramp.ramp_s, 3.0f);

  rewrite("spark");
  std::vector<std::string> triggers{"glow"};
  drive::poll_triggers(file, now, false, triggers);
  // Names read from the file are added behind those already waiting.
  drive::poll_triggers(file, now + 1s, true, triggers);
  EXPECT_EQ(triggers, (std::vector<std::string>{"glow", "spark"}));
}

}  // namespace
