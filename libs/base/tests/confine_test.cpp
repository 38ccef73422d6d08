// Names a package or document gives are kept inside their folder: whatever
// way out a name takes is refused with its reason, and names that stay
// inside (files not made yet and links that stay in included) are joined.
#include "base/confine.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "test_support/temp_dir.hpp"

namespace base {
namespace {

namespace fs = std::filesystem;

TEST(Confine, EveryWayOutIsRefusedWithItsReason) {
  test_support::TempDir top;
  const fs::path folder = top / "package";
  fs::create_directories(folder / "sub");
  std::ofstream(top / "private.glb") << "x";
  std::ofstream(folder / "sub" / "piece.glb") << "x";
  fs::create_directory_symlink(top.path(), folder / "out");
  fs::create_symlink(top / "private.glb", folder / "sub" / "link.glb");
  fs::create_directory_symlink(folder / "sub", folder / "inner");
  struct Case {
    std::string name;
    std::string seen;  // "ok" when joined
  };
  const Case cases[] = {
      {"sub/piece.glb", "ok"},
      {"not/made/yet.glb", "ok"},
      {"inner/piece.glb", "ok"},
      {(top / "private.glb").string(), "an absolute path"},
      {"/", "an absolute path"},
      {"../private.glb", "a \"..\" step"},
      {"sub/../../private.glb", "a \"..\" step"},
      {"sub/../piece.glb", "a \"..\" step"},
      {"out/private.glb", "leads outside its folder"},
      {"sub/link.glb", "leads outside its folder"},
      {"", "leads outside its folder"},
      {".", "leads outside its folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto confined = confine(folder, c.name);
    EXPECT_EQ(confined ? "ok" : confined.error(), c.seen);
    if (confined) {
      EXPECT_EQ(*confined, folder / c.name);
    }
  }
}

TEST(Confine, ARelativeFolderIsResolvedFromTheWorkingFolder) {
  test_support::TempDir top;
  fs::create_directories(top / "package");
  const fs::path before = fs::current_path();
  fs::current_path(top.path());
  EXPECT_EQ(confine("package", "a.glb").value(), fs::path("package") / "a.glb");
  EXPECT_EQ(confine("package", "../a.glb").error(), "a \"..\" step");
  fs::current_path(before);
}

}  // namespace
}  // namespace base
