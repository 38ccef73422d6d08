// Unpacking packages into a folder of their own, and the install folder rules.
#include "updater/unpack.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "packages.hpp"
#include "test_support/temp_dir.hpp"
#include "updater/install_folder.hpp"

namespace updater {
namespace {

namespace fs = std::filesystem;
using testing::Entry;
using testing::read_text;

// The package and the folder it is unpacked into sit side by side in one temporary folder, so an
// entry that climbs one level out of `into` lands in `dir`, where a test can look for it. `dir`
// has to be declared first, because both paths are built from it.
class UnpackTest : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path package = dir / "package.tar.gz";
  fs::path into = dir / "into";
  void SetUp() override { fs::create_directories(into); }
};

TEST_F(UnpackTest, UnpacksFilesFoldersAndInnerLinks) {
  auto entries = testing::install_entries("new");
  entries.push_back({Entry::Folder, "share/deep", "", 0755});
  // Two steps up from share/deep is `into` itself, so this link stays inside. The next link may
  // take only one step up from share, as its leading "./" adds no depth.
  entries.push_back({Entry::Link, "share/deep/up", "../../bin/zarnell-studio"});
  entries.push_back({Entry::Link, "./share/up", "../bin/zarnell-studio"});
  testing::write_package(package, entries);
  ASSERT_TRUE(unpack(package, into));
  EXPECT_EQ(read_text(into / "bin/which"), "new");
  EXPECT_EQ(read_text(into / "share/deep/up"), "#!/bin/sh\n");
  EXPECT_EQ(read_text(into / "share/up"), "#!/bin/sh\n");
  EXPECT_NE(fs::status(into / "bin/zarnell-studio").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(check_install_contents(into));
}

TEST_F(UnpackTest, RefusesWhatWouldLeaveTheFolder) {
  // What counts is where a path ends, not how it starts: "bin/../../x" enters bin, steps back to
  // `into` and ends at dir/x, and the link "out" to "bin/../.." ends at `dir`.
  struct Case {
    const char* name;
    Entry entry;
  } cases[] = {
      {"dot-dot name", {Entry::File, "../x", "x"}},
      {"dot-dot inside a name", {Entry::File, "bin/../../x", "x"}},
      {"absolute name", {Entry::File, (dir / "abs").string(), "x"}},
      {"link leading out", {Entry::Link, "bin/out", "../../outside"}},
      {"link leading out from a dotted name", {Entry::Link, "./bin/out", "../../outside"}},
      {"absolute link", {Entry::Link, "bin/out", "/etc/passwd"}},
      {"link stepping back after a name", {Entry::Link, "out", "bin/../.."}},
      {"link to its own folder's parent", {Entry::Link, "out", ".."}},
      {"hard link", {Entry::HardLink, "bin/hard", "/etc/passwd"}},
      {"fifo", {Entry::Fifo, "bin/fifo", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from an empty folder, so nothing left by the case before can change its
    // result.
    fs::remove_all(into);
    fs::create_directories(into);
    auto entries = testing::install_entries("new");
    entries.push_back(c.entry);
    testing::write_package(package, entries);
    const auto unpacked = unpack(package, into);
    ASSERT_FALSE(unpacked);
    // This shared start of the message shows that the entry itself was refused, not that the
    // package could not be read.
    EXPECT_NE(unpacked.error().find("the update package holds"), std::string::npos) << unpacked.error();
    EXPECT_FALSE(fs::exists(dir / "x"));
    EXPECT_FALSE(fs::exists(dir / "abs"));
  }
}

TEST_F(UnpackTest, NothingIsWrittenThroughALink) {
  // The link alone would be allowed, since it stays inside; it is the file after it that would
  // land in real/x by way of the link.
  testing::write_package(package, {{Entry::Folder, "real", "", 0755},
                                   {Entry::Link, "alias", "real"},
                                   {Entry::File, "alias/x", "x"}});
  EXPECT_FALSE(unpack(package, into));
  EXPECT_FALSE(fs::exists(into / "real/x"));
}

TEST_F(UnpackTest, BrokenAndMissingPackagesFail) {
  testing::write_package(package, testing::install_entries("new"));
  // Half a gzip file still opens but ends too early, while the second call below has no file to
  // open at all.
  fs::resize_file(package, fs::file_size(package) / 2);
  EXPECT_FALSE(unpack(package, into));
  EXPECT_FALSE(unpack(dir / "missing.tar.gz", into));
}

TEST_F(UnpackTest, APackageWithoutTheMarkerIsIncomplete) {
  auto entries = testing::install_entries("new");
  std::erase_if(entries, [](const Entry& e) { return e.name == "zarnell-install"; });
  testing::write_package(package, entries);
  // Unpacking does not look for the marker, so its success is not enough to install from the
  // folder; check_install_contents has to follow it.
  ASSERT_TRUE(unpack(package, into));
  EXPECT_EQ(check_install_contents(into).error(), "the update package holds no zarnell-install file");
}

TEST(InstallFolderTest, OnlyAMarkedFolderAboveBinIsReplaced) {
  test_support::TempDir dir;
  testing::make_install(dir / "install", "old");
  fs::create_directories(dir / "usr/bin");
  fs::create_directories(dir / "build/src/app");

  EXPECT_EQ(install_folder_of(dir / "install/bin/zarnell-studio"), dir / "install");
  const auto system = install_folder_of(dir / "usr/bin/zarnell-studio");
  ASSERT_FALSE(system);
  EXPECT_NE(system.error().find("is not a Zarnell Zovuzo install folder"), std::string::npos);
  const auto build_tree = install_folder_of(dir / "build/src/app/zarnell-studio");
  ASSERT_FALSE(build_tree);
  EXPECT_NE(build_tree.error().find("does not run from an installed copy"), std::string::npos);
  if (geteuid() != 0) {  // root may write anywhere
    // Replacing an entry needs write permission on the folder that holds it, so even a marked
    // install is refused while its parent is read-only. The check is an EXPECT so that the
    // permissions come back even if it fails; without them the folder's entries could not be
    // removed.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(install_folder_of(dir / "install/bin/zarnell-studio"));
    fs::permissions(dir.path(), fs::perms::owner_all);
  }
}

TEST(InstallFolderTest, SwapPutsTheNewFolderInPlaceAndRemovesTheOld) {
  test_support::TempDir dir;
  testing::make_install(dir / "install", "old");
  testing::make_install(dir / "fresh", "new");
  ASSERT_TRUE(swap_in(dir / "fresh", dir / "install"));
  EXPECT_EQ(read_text(dir / "install/which"), "new");
  EXPECT_FALSE(fs::exists(dir / "fresh"));
  // The first swap used up "fresh", so this one has nothing to put in place and must leave the
  // install as it is.
  EXPECT_FALSE(swap_in(dir / "fresh", dir / "install"));
  EXPECT_EQ(read_text(dir / "install/which"), "new");
}

}  // namespace
}  // namespace updater
