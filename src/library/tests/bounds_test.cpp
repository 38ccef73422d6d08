// The clips folder's bounds: the clips kept by count and size, the newest
// files of one kind, and poster downloads that were cut off. Big clips are
// sparse files, so the tests write almost nothing.
#include "library/bounds.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "library/library.hpp"
#include "library/poster_parts.hpp"
#include "test_support/temp_dir.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uintmax_t kMb = 1'000'000;
constexpr std::uintmax_t kGib = 1ull << 30;

class Bounds : public ::testing::Test {
 protected:
  // A file of `size` bytes written `age` before the base time.
  fs::path file(const std::string& name, std::uintmax_t size, fs::file_time_type::duration age) {
    const fs::path path = dir.path() / name;
    std::ofstream{path};
    fs::resize_file(path, size);
    fs::last_write_time(path, base - age);
    return path;
  }
  // Clip i of `count` is "c{i}.mp4", i seconds old.
  void clips(int count, std::uintmax_t size) {
    for (int i = 0; i < count; ++i) file("c" + std::to_string(i) + ".mp4", size, std::chrono::seconds(i));
  }
  bool has(const std::string& name) const { return fs::exists(dir.path() / name); }
  std::size_t count(const std::string& ending) const {
    std::size_t found = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      found += entry.path().filename().string().ends_with(ending) ? 1 : 0;
    return found;
  }
  test_support::TempDir dir;
  CameraClip on_camera;
  fs::file_time_type base = fs::file_time_type::clock::now();
};

TEST_F(Bounds, TheNewestTwoHundredClipsStayAndTheProtectedOnesToo) {
  clips(250, 10 * kMb);
  file("c300.part", 10 * kMb, 1000s);
  file("c301.still.webp", 10, 1000s);
  on_camera.mark((dir.path() / "c240.mp4").string());
  make_room(dir.path(), dir.path() / "c249.mp4", on_camera);
  EXPECT_EQ(count(".mp4"), 202u);
  EXPECT_TRUE(has("c0.mp4"));
  EXPECT_TRUE(has("c199.mp4"));
  EXPECT_FALSE(has("c200.mp4"));
  EXPECT_FALSE(has("c239.mp4"));
  EXPECT_TRUE(has("c240.mp4"));
  EXPECT_TRUE(has("c249.mp4"));
  EXPECT_TRUE(has("c300.part"));
  EXPECT_TRUE(has("c301.still.webp"));
}

TEST_F(Bounds, TheFirstClipPastEightGibibytesAndEveryOlderOneGo) {
  file("a.mp4", 3 * kGib, 1s);
  file("b.mp4", 3 * kGib, 2s);
  file("c.mp4", 3 * kGib, 3s);
  file("d.mp4", 1, 4s);
  make_room(dir.path(), dir.path() / "none.mp4", on_camera);
  EXPECT_TRUE(has("a.mp4"));
  EXPECT_TRUE(has("b.mp4"));
  EXPECT_FALSE(has("c.mp4"));
  EXPECT_FALSE(has("d.mp4"));  // small, but past the limit

  // Exactly 8 GiB is within the limit.
  file("e.mp4", 2 * kGib, 3s);
  make_room(dir.path(), dir.path() / "none.mp4", on_camera);
  EXPECT_TRUE(has("e.mp4"));
}

TEST_F(Bounds, AProtectedClipPastTheLimitStaysAndCounts) {
  file("a.mp4", 5 * kGib, 1s);
  file("kept.mp4", 5 * kGib, 2s);
  file("b.mp4", 1, 3s);
  // The path to keep is compared by its components.
  make_room(dir.path(), fs::path(dir.path().string() + "//kept.mp4"), on_camera);
  EXPECT_TRUE(has("a.mp4"));
  EXPECT_TRUE(has("kept.mp4"));
  EXPECT_FALSE(has("b.mp4"));
}

TEST_F(Bounds, EvictKeepsTheNewestOfOneExtensionOnly) {
  for (int i = 0; i < 299; ++i) file("p" + std::to_string(i) + ".webp", 1, std::chrono::seconds(i));
  file("old.icon", 1, 1000s);
  evict(dir.path(), 300, "webp");
  EXPECT_EQ(count(".webp"), 299u);
  file("p299.webp", 1, 299s);
  file("p300.webp", 1, 300s);
  evict(dir.path(), 300, "webp");
  EXPECT_EQ(count(".webp"), 300u);
  EXPECT_FALSE(has("p300.webp"));
  EXPECT_TRUE(has("old.icon"));
  evict(dir.path(), 0, "icon");
  EXPECT_FALSE(has("old.icon"));
}

TEST_F(Bounds, PosterPartsGoOnlyWhenOlderThanTheirAge) {
  struct Case {
    std::string name;
    fs::file_time_type::duration age;
    bool stays;
  };
  const std::vector<Case> cases{{"a.still.1.part", 599s, true},  {"a.still.2.part", 600s, true},
                                {"a.still.3.part", 601s, false}, {"a.still.4.part", -100s, true},
                                {"x.part", 10000s, true},        {"a.still.webp", 10000s, true},
                                {"a.sound.part", 10000s, true}};
  for (const Case& c : cases) file(c.name, 1, c.age);
  sweep_poster_parts(dir.path(), 600s, base);
  for (const Case& c : cases) EXPECT_EQ(has(c.name), c.stays) << c.name;
  sweep_poster_parts(dir.path() / "missing", 600s, base);
}

// Two studio states on one clips folder fetch the same job's poster side by
// side: each download needs a part file of its own, and a cut-off one is
// still swept.
TEST_F(Bounds, TwoCachesOnOneFolderNeverNameOnePosterPart) {
  PosterParts first;
  PosterParts second;
  std::set<fs::path> names;
  for (int i = 0; i < 3; ++i) {
    names.insert(first.next(dir.path(), "j"));
    names.insert(second.next(dir.path(), "j"));
  }
  EXPECT_EQ(names.size(), 6u);
  for (const fs::path& name : names) file(name.filename().string(), 1, 601s);
  sweep_poster_parts(dir.path(), 600s, base);
  EXPECT_EQ(count(".part"), 0u);
}

}  // namespace
}  // namespace library
