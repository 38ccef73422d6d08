#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/files.hpp"
#include "testing/temp_dir.hpp"

namespace base {
namespace {
namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
 protected:
  std::size_t entries() { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }
  zz_testing::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

TEST_F(TempFolder, AtomicWriteReplacesAndKeepsTheMode) {
  const fs::path target = dir_ / "setup.json";
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(write_file_atomic(target, "new"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(entries(), 1u) << "no temporary left behind";
}

TEST_F(TempFolder, AtomicWriteCreatesNewFilesPrivate) {
  const fs::path target = dir_ / "fresh.json";
  ASSERT_TRUE(write_file_atomic(target, "{}"));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(TempFolder, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path target = dir_ / "blocked";
  fs::create_directory(target);  // renaming a file over a folder fails
  std::ofstream(target / "inside") << "kept";
  auto result = write_file_atomic(target, "new");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("rename"), std::string::npos) << result.error();
  EXPECT_EQ(read_file(target / "inside"), "kept");
  EXPECT_EQ(entries(), 1u);

  auto missing = write_file_atomic(dir_ / "no-such-folder" / "x", "data");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("create"), std::string::npos);
}

TEST_F(TempFolder, MoveAsideKeepsTheNewestThree) {
  const fs::path target = dir_ / "mixer.json";
  EXPECT_EQ(move_aside(target), std::nullopt) << "nothing to move";
  for (int i = 0; i < 5; ++i) {
    std::ofstream(target) << "broken " << i;
    auto aside = move_aside(target);
    ASSERT_TRUE(aside);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(aside->filename().string().starts_with("mixer.json.bad-"));
    usleep(2000);  // distinct millisecond stamps
  }
  EXPECT_EQ(entries(), 3u);
}

TEST_F(TempFolder, PrivateFoldersAre0700) {
  const fs::path nested = dir_ / "a" / "b";
  ASSERT_TRUE(create_private_dirs(nested));
  EXPECT_EQ(fs::status(dir_ / "a").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(create_private_dirs(nested)) << "existing folders are fine";
}

}  // namespace
}  // namespace base
