#include "shell/paths.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/user_env.hpp"

namespace shell::paths {
namespace {
namespace fs = std::filesystem;
using test_support::user_env;

TEST(Paths, ApplicationDataFolder) {
  const std::string entry = "app.zarnell.studio.desktop-test2";
  EXPECT_EQ(app_data_dir(entry, user_env({{"HOME", "/home/u"}})), fs::path("/home/u/.local/share") / entry);
  EXPECT_EQ(app_data_dir(entry, user_env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}})), fs::path("/data") / entry);
  EXPECT_EQ(app_data_dir(entry, user_env({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "relative"}})),
            fs::path("/home/u/.local/share") / entry);
  EXPECT_EQ(app_data_dir(entry, user_env({})), fs::path("/tmp") / (entry + "-data-" + std::to_string(getuid())))
      << "without a home folder, the user's temporary folder";
  EXPECT_FALSE(app_data_dir("../escape", user_env({{"HOME", "/home/u"}})));
}

TEST(Paths, RuntimeFolder) {
  EXPECT_EQ(runtime_dir("e", user_env({{"XDG_RUNTIME_DIR", "/run/user/7"}})), fs::path("/run/user/7/e"));
  EXPECT_EQ(runtime_dir("e", user_env({})), fs::path("/tmp") / ("e-" + std::to_string(getuid())));
}

// Only a program in an install's `bin` has a resource folder, and only when
// the install holds one; a build tree's program has none.
TEST(Paths, ResourceFolderOfAnInstall) {
  const fs::path root = fs::path(testing::TempDir()) / ("shell-resources-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "install/bin");
  fs::create_directories(root / "bare/bin");
  fs::create_directories(root / "tree/src/share/zarnell-zovuzo");
  fs::create_directories(root / "install" / kResourceFolder);
  EXPECT_EQ(resource_dir_of(root / "install/bin/zarnell-studio"), root / "install/share/zarnell-zovuzo");
  EXPECT_EQ(resource_dir_of(root / "bare/bin/zarnell-studio"), std::nullopt);
  EXPECT_EQ(resource_dir_of(root / "tree/src/app/zarnell-studio"), std::nullopt);
  fs::remove_all(root);
}

TEST(Paths, PrivateFolderIsCreatedAndChecked) {
  const fs::path root = fs::path(testing::TempDir()) / ("shell-paths-" + std::to_string(getpid()));
  fs::remove_all(root);
  const fs::path made = root / "a" / "b";
  ASSERT_TRUE(ensure_private_dir(made)) << made;
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(ensure_private_dir(made));  // again: still fine

  // The user's own folder as mkdir leaves it with the usual umask: made private.
  const fs::path open = root / "open";
  fs::create_directories(open);
  chmod(open.c_str(), 0755);
  EXPECT_TRUE(ensure_private_dir(open));
  EXPECT_EQ(fs::status(open).permissions() & fs::perms::all, fs::perms::owner_all);

  // A link, even to a private folder of the user, is refused.
  const fs::path link = root / "link";
  fs::create_directory_symlink(made, link);
  EXPECT_EQ(ensure_private_dir(link).error(), link.string() + ": not a folder");

  // So is a folder of another user, and it is left as it is.
  if (geteuid() == 0) {
    const fs::path theirs = root / "theirs";
    fs::create_directories(theirs);
    chmod(theirs.c_str(), 0755);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    EXPECT_EQ(ensure_private_dir(theirs).error(), theirs.string() + ": owned by another user");
    EXPECT_EQ(fs::status(theirs).permissions() & fs::perms::all, fs::perms(0755));
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace shell::paths
