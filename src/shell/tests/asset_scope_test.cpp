/*
 * Checks which paths an asset scope gives out, using a real directory tree with links and a pipe
 * in it. The fixture builds the tree afresh for each test and allows two of its folders. The table
 * then sends paths through resolve and compares the refusals, while a second scope with no folder
 * allowed shows that refusal is the default.
 */
#include "shell/asset_scope.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace shell {
namespace {
namespace fs = std::filesystem;

class AssetScopeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs side by side apart, and the removal clears leftovers of an
    // earlier run.
    root_ = fs::path(testing::TempDir()) / ("shell-assets-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "clips" / "admin");
    fs::create_directories(root_ / "clips" / "sub");
    fs::create_directories(root_ / "private");
    touch(root_ / "clips" / "a.mp4");
    touch(root_ / "clips" / "admin" / "b.mp4");
    touch(root_ / "clips" / "sub" / "c.mp4");
    touch(root_ / "private" / "secret.txt");
    fs::create_symlink(root_ / "private" / "secret.txt", root_ / "clips" / "leak.mp4");
    fs::create_symlink(root_ / "clips" / "a.mp4", root_ / "clips" / "alias.mp4");
    mkfifo((root_ / "clips" / "pipe").c_str(), 0600);
    // Allowing a folder does not cover its subfolders: admin is allowed by itself and serves
    // b.mp4, while sub/c.mp4 stays refused.
    ASSERT_TRUE(scope_.allow_directory(root_ / "clips" / "admin"));
    ASSERT_TRUE(scope_.allow_directory(root_ / "clips"));
  }
  void TearDown() override { fs::remove_all(root_); }
  static void touch(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root_;
  AssetScope scope_;
};

TEST_F(AssetScopeTest, ServesOnlyRegularFilesDirectlyInside) {
  struct Case {
    std::string path;  // relative to root, or absolute when it starts with '/'
    std::optional<AssetRefusal> refusal;
  };
  const std::vector<Case> cases{
      {"clips/a.mp4", std::nullopt},
      {"clips/admin/b.mp4", std::nullopt},
      {"clips/alias.mp4", std::nullopt},  // a link that stays inside
      {"clips/sub/c.mp4", AssetRefusal::outside_scope},
      {"clips/../private/secret.txt", AssetRefusal::outside_scope},
      {"clips/sub/../../private/secret.txt", AssetRefusal::outside_scope},
      {"clips/sub/../a.mp4", std::nullopt},
      {"clips/leak.mp4", AssetRefusal::outside_scope},
      {"clips/pipe", AssetRefusal::not_regular},
      {"clips/admin", AssetRefusal::not_regular},
      {"clips/sub", AssetRefusal::not_regular},
      {"clips/missing.mp4", AssetRefusal::not_found},
  };
  for (const auto& c : cases) {
    const auto got = scope_.resolve(root_ / c.path);
    if (!c.refusal) {
      EXPECT_TRUE(got) << c.path;
    } else {
      // Stops here on a wrong success, since error() may not be read from a result that holds a
      // value.
      ASSERT_FALSE(got) << c.path;
      EXPECT_EQ(got.error(), *c.refusal) << c.path;
    }
  }
  EXPECT_EQ(scope_.resolve("clips/a.mp4").error(), AssetRefusal::not_absolute);
  // The result is the link's target, not the link's own path.
  EXPECT_EQ(*scope_.resolve(root_ / "clips" / "alias.mp4"), fs::canonical(root_ / "clips" / "a.mp4"));
}

TEST_F(AssetScopeTest, NothingIsAllowedUntilAFolderIs) {
  AssetScope empty;
  EXPECT_EQ(empty.resolve(root_ / "clips" / "a.mp4").error(), AssetRefusal::outside_scope);
  EXPECT_FALSE(empty.allow_directory("relative/clips"));
}

}  // namespace
}  // namespace shell
