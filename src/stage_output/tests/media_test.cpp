/*
 * Checks where loops and shields are stored, how a file is put there and which loops eviction
 * removes. Each test works in its own temporary folder. The eviction tests fill the loops folder
 * with files of chosen size and age, call evict_loops and look at the names left.
 */
#include "stage_output/media.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <set>

#include "test_support/temp_dir.hpp"

namespace stage_output {
namespace {

namespace fs = std::filesystem;
constexpr std::uint64_t kMB = 1000 * 1000;

// A set, since a directory listing comes in no fixed order.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

void write(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << bytes;
}

class Media : public ::testing::Test {
 protected:
  // A sparse loop file of `bytes`, modified `age` ago.
  void loop(const std::string& name, std::uint64_t bytes, std::chrono::seconds age) {
    const fs::path path = loops() / name;
    write(path, "");
    fs::resize_file(path, bytes);
    // Ages count from one now_, so equal ages give exactly equal times.
    fs::last_write_time(path, now_ - age);
  }
  fs::path loops() const { return dir_ / "loops"; }

  test_support::TempDir dir_;
  fs::file_time_type now_ = fs::file_time_type::clock::now();
};

TEST_F(Media, PathsTakeOnlyShortPlainIds) {
  // 64 characters is the longest id accepted; 65 is refused below.
  const std::string longest(64, 'a');
  EXPECT_EQ(loop_path(dir_.path(), longest), dir_.path() / "loops" / (longest + ".mp4"));
  EXPECT_EQ(shield_path(dir_.path(), "s-1_B"), dir_.path() / "shields" / "s-1_B.mp4");
  for (const std::string& bad : std::vector<std::string>{"a.b", "", std::string(65, 'a'), "a/b", "é", "a b"}) {
    EXPECT_FALSE(loop_path(dir_.path(), bad)) << bad;
    EXPECT_FALSE(shield_path(dir_.path(), bad)) << bad;
  }
}

TEST_F(Media, PlacedLoopIsWholeAndPrivate) {
  write(dir_ / "source.mp4", "loop bytes");
  ASSERT_TRUE(place_loop(dir_.path(), "calm", dir_ / "source.mp4"));
  // The exact set also shows that no temporary file stays behind.
  EXPECT_EQ(names_in(loops()), std::set<std::string>{"calm.mp4"});
  std::ifstream placed(loops() / "calm.mp4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(placed), {}), "loop bytes");
  struct stat info {};
  ASSERT_EQ(::stat(loops().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((loops() / "calm.mp4").c_str(), &info), 0);
  // Only the group and other bits must be clear; the owner's bits are left open.
  EXPECT_EQ(info.st_mode & 077, 0u);

  EXPECT_FALSE(place_loop(dir_.path(), "a.b", dir_ / "source.mp4"));
  EXPECT_FALSE(place_loop(dir_.path(), "missing", dir_ / "no-such-file"));
  EXPECT_FALSE(fs::exists(loops() / "missing.mp4"));
}

TEST_F(Media, PlacedShieldIsTheOnlyFileLeft) {
  write(dir_ / "shields" / "old.mp4", "old");
  // An unfinished .part file goes too, unlike in loop eviction.
  write(dir_ / "shields" / "half.part", "half");
  write(dir_ / "source.mp4", "new");
  ASSERT_TRUE(place_shield(dir_.path(), "fresh", dir_ / "source.mp4"));
  EXPECT_EQ(names_in(dir_ / "shields"), std::set<std::string>{"fresh.mp4"});
}

TEST_F(Media, EvictionKeepsTheTwentyNewest) {
  // loop0 is the newest and loop24 the oldest, 240 seconds back. The count decides here, so loop20
  // to loop24 go.
  for (int i = 0; i < 25; ++i) loop("loop" + std::to_string(i) + ".mp4", 10 * kMB, std::chrono::seconds(i * 10));
  evict_loops(dir_.path(), "none-in-use");
  std::set<std::string> expected;
  for (int i = 0; i < 20; ++i) expected.insert("loop" + std::to_string(i) + ".mp4");
  EXPECT_EQ(names_in(loops()), expected);
}

TEST_F(Media, EvictionKeepsABigLoopInUseAlone) {
  // The loop in use is the oldest and holds 3000 MB; the other three add 2700 MB. Four files are
  // well under the count limit, so it is size that removes the three newer ones, while the one in
  // use stays.
  loop("big.mp4", 3000 * kMB, std::chrono::seconds(100));
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) loop(name, 900 * kMB, std::chrono::seconds(1));
  evict_loops(dir_.path(), "big");
  EXPECT_EQ(names_in(loops()), std::set<std::string>{"big.mp4"});
}

TEST_F(Media, EvictionLeavesOtherFilesAndBadNames) {
  for (int i = 0; i < 21; ++i) loop("loop" + std::to_string(i) + ".mp4", 1, std::chrono::seconds(i));
  // At ten hours old these would go first if they counted as loops. Instead loop20 goes, the
  // oldest of the 21. The last name fails because its id contains a dot.
  loop("old.part", 1, std::chrono::hours(10));
  loop("old.webm", 1, std::chrono::hours(10));
  loop("bad.name.mp4", 1, std::chrono::hours(10));
  evict_loops(dir_.path(), "");
  const auto left = names_in(loops());
  EXPECT_FALSE(left.contains("loop20.mp4"));
  for (const char* kept : {"old.part", "old.webm", "bad.name.mp4", "loop19.mp4"}) EXPECT_TRUE(left.contains(kept)) << kept;
}

TEST_F(Media, EvictionOfEquallyOldLoopsKeepsTheListingOrder) {
  for (int i = 0; i < 21; ++i) loop("loop" + std::to_string(i) + ".mp4", 1, std::chrono::seconds(5));
  // Listed before the eviction: with equal times, the last listed of the 21 is the one to go.
  std::vector<std::string> listed;
  for (const auto& entry : fs::directory_iterator(loops())) listed.push_back(entry.path().filename().string());
  evict_loops(dir_.path(), "");
  const auto left = names_in(loops());
  EXPECT_EQ(left.size(), 20u);
  EXPECT_FALSE(left.contains(listed.back()));
}

}  // namespace
}  // namespace stage_output
