// World ids, the names beside a world, entry names and the currency check.
#include <gtest/gtest.h>

#include <fstream>

#include "stage_world/world.hpp"
#include "test_support/temp_dir.hpp"

namespace stage_world {
namespace {

namespace fs = std::filesystem;

// Checks the pure path functions first, then the currency check against files written by hand. Ids
// and entry names that break a rule give no path at all instead of a corrected one. The currency
// check needs a usable id, the world's scene.json and a matching digest file beside the world, so
// the later tests spoil one of these at a time.
TEST(WorldPaths, WorldIdsAndTheirFolders) {
  const fs::path assets = "/assets";
  EXPECT_EQ(world_dir(assets, "neon.city-2_b"), fs::path("/assets/worlds/neon.city-2_b"));
  for (std::string_view bad : {"", ".city", "city.", "a/b", "..", "ci ty", "é"}) EXPECT_FALSE(world_dir(assets, bad));
  EXPECT_TRUE(world_dir(assets, std::string(64, 'w')));
  EXPECT_FALSE(world_dir(assets, std::string(65, 'w')));
  // The leading dot keeps these names apart from worlds, since an id may not start with a dot.
  EXPECT_EQ(beside(assets, "city", "zip.part"), fs::path("/assets/worlds/.city.zip.part"));
}

// A leading dot is accepted, a trailing dot or space is not. The last bad name ends in U+0085, a
// control character that takes two bytes in UTF-8.
TEST(WorldPaths, EntryNamesMapBelowTheBaseOrNowhere) {
  EXPECT_EQ(out_path("/base", "models/tree.glb"), fs::path("/base/models/tree.glb"));
  EXPECT_EQ(out_path("/base", ".hidden"), fs::path("/base/.hidden"));
  for (std::string_view bad : {"", "/a", "a/", "a//b", ".", "..", "a/../b", "a.", "a ", "a\\b", "c:x", "a\tb",
                               "a\x7f", "a\xc2\x85"})
    EXPECT_FALSE(out_path("/base", bad)) << bad;
}

class Current : public ::testing::Test {
 protected:
  // Writes both pieces anew on each call, so it also restores a scene.json that a test removed.
  void install(const std::string& digest_text) {
    fs::create_directories(dir / "worlds" / "city");
    std::ofstream(dir / "worlds" / "city" / "scene.json") << "{}";
    std::ofstream(dir / "worlds" / ".city.sha256") << digest_text;
  }
  test_support::TempDir dir;
  // Made of letters so that a change of case really changes the text.
  const std::string sha = std::string(32, 'a') + std::string(32, 'b');
};

TEST_F(Current, DigestInCapitalsWithATrailingLineBreak) {
  install(std::string(32, 'A') + std::string(32, 'B') + "\n");
  EXPECT_TRUE(current(dir.path(), "city", sha));
}

TEST_F(Current, OtherDigestsOrMissingPiecesAreNotCurrent) {
  // The right digest plus one character: a matching prefix is not enough.
  install(sha + "c");
  EXPECT_FALSE(current(dir.path(), "city", sha));
  install(sha);
  EXPECT_FALSE(current(dir.path(), "city.", sha));
  fs::remove(dir / "worlds" / "city" / "scene.json");
  EXPECT_FALSE(current(dir.path(), "city", sha));
  // scene.json is back after this call, so only the digest, a byte that is not valid UTF-8, is
  // wrong.
  install("\xff");
  EXPECT_FALSE(current(dir.path(), "city", sha));
}

}  // namespace
}  // namespace stage_world
