/*
 * Runs check_private_dir on real folders with differing modes, owners and kinds. Each test
 * compares the returned result with what is on disk afterwards, since make_private may change the
 * mode and a refusal must not.
 */
#include "base/private_dir.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/temp_dir.hpp"

namespace base {
namespace {
namespace fs = std::filesystem;

// Permission bits of the path itself: lstat does not follow a link, and the mask drops the file
// type, so 040755 becomes 0755. If lstat fails, the zeroed struct gives 0 besides the reported
// failure.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PrivateDir, PrivateFolderPasses) {
  test_support::TempDir root;
  const fs::path dir = root / "mine";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  for (auto open_folder : {OpenFolder::refuse, OpenFolder::make_private}) {
    auto checked = check_private_dir(dir, open_folder);
    ASSERT_TRUE(checked);
    // The outer result says the folder passed; the inner optional holds a mode only when one was
    // changed, and 0700 needs no change under either setting.
    EXPECT_FALSE(checked->has_value());
  }
}

TEST(PrivateDir, OpenFolderIsRefusedOrMadePrivate) {
  test_support::TempDir root;
  const fs::path dir = root / "open";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  // mkdir's mode is reduced by the umask, while chmod sets exactly 0755 whatever the umask is.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);

  auto refused = check_private_dir(dir, OpenFolder::refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().fault, PrivateDirFault::open_to_others);
  EXPECT_EQ(mode_of(dir), 0755U);

  auto tightened = check_private_dir(dir, OpenFolder::make_private);
  ASSERT_TRUE(tightened);
  // Success hands back the mode from before the change, so a caller can tell what was tightened.
  EXPECT_EQ(*tightened, std::optional<mode_t>(0755));
  EXPECT_EQ(mode_of(dir), 0700U);
}

TEST(PrivateDir, MissingFileAndLinkAreRefused) {
  test_support::TempDir root;
  const fs::path dir = root / "mine";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const fs::path file = root / "file";
  ASSERT_TRUE(fclose(fopen(file.c_str(), "w")) == 0);
  const fs::path link = root / "link";
  fs::create_directory_symlink(dir, link);

  struct Case {
    fs::path path;
    PrivateDirFault fault;
    int error;
  };
  // The link points to a folder that would pass by itself, so the refusal is about the link. Only
  // the missing path carries an errno value; a wrong kind of file is no system error and gives 0.
  for (const Case& c : {Case{root / "missing", PrivateDirFault::unreadable, ENOENT},
                        Case{file, PrivateDirFault::not_a_folder, 0},
                        Case{link, PrivateDirFault::not_a_folder, 0}}) {
    auto checked = check_private_dir(c.path, OpenFolder::make_private);
    ASSERT_FALSE(checked) << c.path;
    EXPECT_EQ(checked.error().fault, c.fault) << c.path;
    EXPECT_EQ(checked.error().error, c.error) << c.path;
  }
}

TEST(PrivateDir, FolderOfAnotherUserIsRefusedAndLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder away";
  test_support::TempDir root;
  const fs::path theirs = root / "theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  ASSERT_EQ(chmod(theirs.c_str(), 0755), 0);
  ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
  // Root could change this folder's mode, so the system would not stop make_private here; the
  // refusal has to come from comparing the owner. The mode still being 0755 shows that the owner
  // was judged before anything was changed.
  auto checked = check_private_dir(theirs, OpenFolder::make_private);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().fault, PrivateDirFault::other_owner);
  EXPECT_EQ(mode_of(theirs), 0755U);
}

}  // namespace
}  // namespace base
