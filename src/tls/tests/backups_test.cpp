// Backup copies of the settings file, their listing, and the atomic write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/files.hpp"
#include "test_support/temp_dir.hpp"
#include "tls/backups.hpp"

namespace tls {
namespace {
namespace fs = std::filesystem;

class Backups : public ::testing::Test {
 protected:
  void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.push_back(entry.path().filename().string());
    std::ranges::sort(found);
    return found;
  }
  test_support::TempDir temp_;
  const fs::path& dir_ = temp_.path();
  const fs::path settings_ = dir_ / "services.json";
};

TEST_F(Backups, KeepsTheNewCopyAndTheTwoNewestBeforeIt) {
  write(settings_, R"({"now": 1})");
  for (const char* stamp : {"1700000000001", "1700000000005", "1700000000003", "1700000000004", "1700000000002"})
    write(dir_ / (std::string("services.json.zarnell-") + stamp + ".bak"), stamp);
  write(dir_ / "services.json.zarnell-1600000000000.bak.old", "not a backup");

  const auto copy = backup(settings_, 1700000000006);
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(*copy, dir_ / "services.json.zarnell-1700000000006.bak");
  EXPECT_EQ(base::read_file(*copy), R"({"now": 1})");
  EXPECT_EQ(fs::status(*copy).permissions() & fs::perms::all, fs::perms(0600));
  EXPECT_EQ(names(), (std::vector<std::string>{"services.json", "services.json.zarnell-1600000000000.bak.old",
                                               "services.json.zarnell-1700000000004.bak",
                                               "services.json.zarnell-1700000000005.bak",
                                               "services.json.zarnell-1700000000006.bak"}));
}

TEST_F(Backups, StampIsAnUnsigned128BitDecimalAndReplacesACopyOfTheSameName) {
  write(settings_, "new");
  const unsigned __int128 huge = (static_cast<unsigned __int128>(1) << 64) * 10;
  const auto copy = backup(settings_, huge);
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(copy->filename(), "services.json.zarnell-184467440737095516160.bak");

  write(dir_ / "services.json.zarnell-0.bak", "old");
  const auto zero = backup(settings_, 0);
  ASSERT_TRUE(zero);
  EXPECT_EQ(base::read_file(*zero), "new");
}

TEST_F(Backups, PathWithoutAFolderLandsInTheCurrentFolder) {
  write(settings_, "x");
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  const auto copy = backup("services.json", 1700000000000);
  const auto listed = flow::backups("services.json");
  fs::current_path(before);
  ASSERT_TRUE(copy) << copy.error();
  EXPECT_EQ(*copy, fs::path(".") / "services.json.zarnell-1700000000000.bak");
  EXPECT_TRUE(fs::exists(dir_ / "services.json.zarnell-1700000000000.bak"));
  EXPECT_EQ(listed, std::vector<fs::path>{fs::path(".") / "services.json.zarnell-1700000000000.bak"});
}

TEST_F(Backups, FailuresAreReturned) {
  EXPECT_FALSE(backup(dir_ / "missing.json", 1)) << "nothing to copy";
  EXPECT_TRUE(names().empty());
  EXPECT_FALSE(backup(dir_ / "no-folder" / "services.json", 1));
}

TEST_F(Backups, ListingIsNewestFirstAndIgnoresOtherNames) {
  for (const char* name : {"services.json.zarnell-1700000000002.bak", "services.json.zarnell-1700000000009.bak",
                           "services.json.zarnell-1700000000005.bak", "services.json.zarnell-1700000000007.tmp",
                           "other.json.zarnell-1700000000008.bak", "services.json.1700000000010.bak",
                           "services.json.zarnell-\xff.bak"})
    write(dir_ / name, "");
  EXPECT_EQ(flow::backups(settings_), (std::vector<fs::path>{dir_ / "services.json.zarnell-1700000000009.bak",
                                                             dir_ / "services.json.zarnell-1700000000005.bak",
                                                             dir_ / "services.json.zarnell-1700000000002.bak"}));
  EXPECT_TRUE(flow::backups(dir_ / "no-folder" / "services.json").empty());
}

TEST_F(Backups, AtomicWriteOntoAFolderFailsAndLeavesItAlone) {
  const fs::path folder = dir_ / "services.json";
  fs::create_directory(folder);
  write(folder / "inside", "kept");
  EXPECT_FALSE(write_atomic(folder, "{}"));
  EXPECT_EQ(names(), std::vector<std::string>{"services.json"}) << "no temporary left behind";
  EXPECT_EQ(base::read_file(folder / "inside"), "kept");
}

TEST_F(Backups, AtomicWriteReplacesTheContentAndKeepsTheMode) {
  write(settings_, "old");
  fs::permissions(settings_, fs::perms(0644));
  ASSERT_TRUE(write_atomic(settings_, "new"));
  EXPECT_EQ(base::read_file(settings_), "new");
  EXPECT_EQ(fs::status(settings_).permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(names(), std::vector<std::string>{"services.json"});
}

}  // namespace
}  // namespace tls
