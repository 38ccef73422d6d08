// The polling file watch, on temporary files with a held clock.
#include "render/detail/hot_reload.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "test_support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using render::hotreload::Watch;

// Drives the file watch by changing real files between calls to `changed` and passing in the time
// of each look, so no test sleeps. The watch takes its baseline when it is created, which is why
// tests build it before or after a change on purpose. Rewriting replaces the old text and closes
// the file at once, so the next look sees the finished file.
void write(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

// Gives `path` a modification time of its own, so a rewrite is seen even
// within the file system's time resolution.
void set_mtime(const std::filesystem::path& path, std::time_t seconds) {
  // The first entry is the access time and the second the modification time, both in whole
  // seconds.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class HotReload : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  // The tests step this value forward by hand; the interval is measured on it and not on real
  // time.
  Watch::Clock::time_point now = Watch::Clock::time_point{} + 1h;  // the held clock
  // Built from `dir`, so it must stay declared after it.
  std::filesystem::path file = dir / "commands.txt";
  // The old fixed time makes a later plain rewrite differ in time even if its length is the same.
  void SetUp() override {
    write(file, "one");
    set_mtime(file, 1000);
  }
  Watch over_file() { return Watch::with_dirs({file}, {}, 250ms); }
};

TEST_F(HotReload, FirstLookReportsOnlyChangesSinceCreation) {
  Watch untouched = over_file();
  EXPECT_FALSE(untouched.changed(now));

  Watch touched = over_file();
  write(file, "two!");
  EXPECT_TRUE(touched.changed(now));
  // One second is past the 250 ms interval, so this is a real look that finds nothing new.
  EXPECT_FALSE(touched.changed(now + 1s));  // reported once
}

TEST_F(HotReload, LooksAtMostOncePerInterval) {
  Watch watch = over_file();
  EXPECT_FALSE(watch.changed(now));
  write(file, "changed");
  // The change is already on disk but the look is not yet due; it is held back, not lost, and is
  // reported at exactly 250 ms.
  EXPECT_FALSE(watch.changed(now + 249ms));
  EXPECT_TRUE(watch.changed(now + 250ms));
}

TEST_F(HotReload, SameLengthAndTimeGoesUnnoticed) {
  Watch watch = over_file();
  // Three letters like "one", and the time is put back to 1000, so neither length nor time
  // differs. The text itself is not compared.
  write(file, "owt");
  set_mtime(file, 1000);
  EXPECT_FALSE(watch.changed(now));
  set_mtime(file, 1001);
  EXPECT_TRUE(watch.changed(now + 1s));
}

TEST_F(HotReload, DeletingAndCreatingAreChanges) {
  Watch watch = over_file();
  std::filesystem::remove(file);
  EXPECT_TRUE(watch.changed(now));
  EXPECT_FALSE(watch.changed(now + 1s));
  write(file, "back");
  EXPECT_TRUE(watch.changed(now + 2s));
}

TEST_F(HotReload, FoldersTrackOnlyTheirShaderFiles) {
  const auto shaders = dir / "shaders";
  std::filesystem::create_directory(shaders);
  write(shaders / "scene.wgsl", "fn main() {}");
  set_mtime(shaders / "scene.wgsl", 1000);
  Watch watch = Watch::with_dirs({}, {shaders}, 0ms);
  // Keeps its own time and moves it on a second per call, so each step gets a fresh look.
  auto tick = [&, t = now]() mutable {
    t += 1s;
    return watch.changed(t);
  };
  EXPECT_FALSE(tick());

  struct Step {
    const char* what;
    std::function<void()> act;
    bool seen;
  };
  // The steps build on each other and must keep this order: the rename needs the added file, and
  // the last step removes the folder with `scene.wgsl` still in it. A name of just ".wgsl" has no
  // extension by the rules of `std::filesystem::path`.
  const std::vector<Step> steps{
      {"add", [&] { write(shaders / "post.wgsl", "x"); }, true},
      {"modify", [&] { set_mtime(shaders / "post.wgsl", 2000); }, true},
      {"rename", [&] { std::filesystem::rename(shaders / "post.wgsl", shaders / "present.wgsl"); }, true},
      {"remove", [&] { std::filesystem::remove(shaders / "present.wgsl"); }, true},
      {"other file", [&] { write(shaders / "notes.txt", "x"); }, false},
      {"other modified", [&] { set_mtime(shaders / "notes.txt", 3000); }, false},
      {"upper-case extension", [&] { write(shaders / "shout.WGSL", "x"); }, false},
      {"no stem", [&] { write(shaders / ".wgsl", "x"); }, false},
      {"sub-folder", [&] { std::filesystem::create_directory(shaders / "deep"); }, false},
      {"inside sub-folder", [&] { write(shaders / "deep" / "b.wgsl", "x"); }, false},
      {"folder gone", [&] { std::filesystem::remove_all(shaders); }, true},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(tick(), step.seen) << step.what;
  }
}

TEST_F(HotReload, NothingWatchedNeverChanges) {
  Watch watch = Watch::with_dirs({}, {}, 0ms);
  EXPECT_FALSE(watch.changed(now));
  // The fixture's file does change, but this watch was not given it.
  write(file, "changed");
  EXPECT_FALSE(watch.changed(now + 1s));
}

TEST(HotReloadStamp, MissingFileHasNoStamp) {
  // A missing path gives an empty result from both functions, not an exception.
  EXPECT_FALSE(render::hotreload::watch_stamp("/nonexistent/zz-watch").has_value());
  EXPECT_TRUE(render::hotreload::list_wgsl("/nonexistent/zz-watch").empty());
}

}  // namespace
