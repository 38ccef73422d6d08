// The id rule, the media and package paths, the package walk and the checks
// of scene.json, on package folders made for each case.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "asset_folder.hpp"
#include "json/parse.hpp"
#include "renderer/stage_message.hpp"
#include "renderer/world/asset_paths.hpp"
#include "renderer/world/outside_path.hpp"
#include "renderer/world/world_load.hpp"

namespace renderer::world {
namespace {

namespace fs = std::filesystem;
using renderer::testing::AssetFolder;
using renderer::testing::kPlainScene;

// The table holds both ends of the length rule: 1 and 64 characters pass, 0 and 65 fail. A dot is
// refused only as the first or last character, so "Neon-9.night_2" passes, and a letter outside
// ASCII such as "é" does not count as a letter.
TEST(AssetIdRule, LettersDigitsDashDotAndUnderscoreWithNoDotAtTheEnds) {
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {"a", true},
      {std::string(64, 'x'), true},
      {"", false},
      {std::string(65, 'x'), false},
      {".hidden", false},
      {"ends.", false},
      {"with space", false},
      {"Neon-9.night_2", true},
      {"slash/inside", false},
      {"é", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_asset_id(c.id), c.valid) << '"' << c.id << '"';
}

TEST(MediaPath, TheFileMustBeARegularFileDirectlyInsideItsFolder) {
  AssetFolder assets;
  assets.write("loops/sea.mp4", "video");
  assets.write("elsewhere/far.mp4", "video");
  // The target is still under the assets root, only not in loops. Its refusal shows that a file
  // must really lie in the folder it is asked from, even though the message speaks of the assets
  // folder.
  fs::create_symlink(assets.root() / "elsewhere/far.mp4", assets.root() / "loops/far.mp4");
  // A folder with the right name and extension, so that only a check of the entry's type can
  // refuse it.
  fs::create_directory(assets.root() / "loops/box.mp4");

  const auto found = media_path(assets.root(), "loops", "loop", "sea");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, assets.root() / "loops" / "sea.mp4");

  // The word goes into the message and the folder into the path, which is why both are given:
  // "sea" exists as a loop and is still not installed as a shield.
  const struct {
    std::string folder, word, id, error;
  } refused[] = {
      {"loops", "loop", "bad id", "bad loop id"},
      {"shields", "shield", ".x", "bad shield id"},
      {"loops", "loop", "gone", "loop gone is not installed"},
      {"shields", "shield", "sea", "shield sea is not installed"},
      {"loops", "loop", "far", "loop far is outside the assets folder"},
      {"loops", "loop", "box", "loop box is not a file"},
  };
  for (const auto& c : refused) {
    const auto path = media_path(assets.root(), c.folder, c.word, c.id);
    // This must stop the test on a surprise success, since reading error() of a result that holds
    // a path is undefined.
    ASSERT_FALSE(path) << c.id;
    EXPECT_EQ(path.error(), c.error);
  }
}

// Steps are judged as text and never resolved: "a/.." is refused although it would end inside the
// package. Only a step that is exactly two dots counts, so "a..b", "..hidden" and "x.." are plain
// names. Backslashes part steps as slashes do, and a drive is one letter before a colon, which
// leaves "1:2" allowed.
TEST(OutsidePath, AbsolutePathsDriveLettersAndTwoDotStepsLeaveThePackage) {
  const struct {
    std::string text;
    bool outside;
  } cases[] = {
      {"/etc/passwd", true},        {"\\\\server\\share", true}, {"C:\\Windows", true},
      {"c:relative", true},         {"models/../../up", true},   {"..\\up", true},
      {"..", true},                 {"a/..", true},              {"models/a..b/x.glb", false},
      {"./models/x.glb", false},    {"..hidden/x", false},       {"x..", false},
      {"textures/wall.png", false}, {"", false},                 {"1:2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(names_outside_path(c.text), c.outside) << '"' << c.text << '"';
}

// The exception belongs to the top level alone: the same "$schema" key inside an element's "opts"
// is searched like any other text. A document that is a bare string is searched too, while
// numbers, booleans and nulls have nothing to find.
TEST(OutsidePath, EveryTextOfTheDocumentIsSearchedExceptTheTopLevelSchema) {
  const struct {
    const char* document;
    std::optional<std::string> found;
  } cases[] = {
      {R"({"$schema":"/schemas/scene.json","name":"n"})", std::nullopt},
      {R"({"name":"/schemas/scene.json"})", "/schemas/scene.json"},
      {R"({"elements":[{"opts":{"$schema":"/deep"}}]})", "/deep"},
      {R"({"b":["ok","../b"],"a":{"x":"C:/a"}})", "C:/a"},  // members in byte order
      {R"({"n":[1,true,null,"fine"]})", std::nullopt},
      // The array form: place 0 is "$schema", every other place is searched.
      {R"(["/schemas/scene.json","n",7,["#000000"]])", std::nullopt},
      {R"([null,"n",7,["#000000"],{"mode":"/abs"}])", "/abs"},
      {R"([null,"/abs"])", "/abs"},
      {R"("/abs")", "/abs"},
      {"7", std::nullopt},
  };
  for (const auto& c : cases) {
    // The sorted tree decides which path is reported when there are several. In the case with "b"
    // written before "a", the walk meets "a" first and answers "C:/a", not "../b".
    const auto document = json::parse(c.document, json::kSortedTree);
    ASSERT_TRUE(document) << c.document;
    EXPECT_EQ(scene_outside_path(*document), c.found) << c.document;
  }
}

// "loaded", or the text that refuses the world `id`.
std::string load_outcome(const AssetFolder& assets, const std::string& id) {
  const auto world = load_world(assets.root(), id);
  return world ? "loaded" : world.error();
}

TEST(WorldLoad, APlainPackageLoadsWithItsJoinedPathAndScene) {
  AssetFolder assets;
  assets.world("plain", kPlainScene);
  assets.write("worlds/plain/models/readme.txt", "a file of the package");
  const auto world = load_world(assets.root(), "plain");
  ASSERT_TRUE(world) << world.error();
  EXPECT_EQ(world->dir, assets.root() / "worlds" / "plain");
  // The name and the two colours counted below come from kPlainScene, so a change to that shared
  // text has to be matched here.
  EXPECT_EQ(world->scene.name, "plain");
  EXPECT_EQ(world->scene.palette.size(), 2u);
}

TEST(WorldLoad, EachStepRefusesTheWorldWithItsOwnText) {
  AssetFolder assets;
  assets.write("worlds/file", "not a folder");
  fs::create_directory(assets.root() / "worlds/empty");
  assets.world("syntax", "{\"name\":");
  // The column of the stray "x" depends on the length of kPlainScene, so the expected text stops
  // just before that number.
  assets.world("trailing", kPlainScene + " x");
  assets.world("unnamed", R"({"palette":["#000000"]})");
  assets.world("colour", R"({"name":"c","palette":["red"]})");
  assets.world("escape", R"({"name":"e","palette":["#000000"],"elements":[{"kind":"model","src":"../x.glb"}]})");
  // This is the array form of a scene, which has to pass the same search for outside paths as the
  // object form above.
  assets.world("array", R"([null,"a",1,["#000000"],{"mode":"/etc/x"}])");
  assets.world("dir", kPlainScene);
  // The file written by world() has to go first, because a folder cannot be made under a name that
  // is taken. What remains is an entry called scene.json that exists but is not a file.
  fs::remove(assets.root() / "worlds/dir/scene.json");
  fs::create_directory(assets.root() / "worlds/dir/scene.json");

  const struct {
    std::string id, error;  // an error ending in "…" is a prefix
  } cases[] = {
      {"bad id", "bad world id"},
      {"gone", "world gone is not installed"},
      {"file", "world file is not a folder"},
      {"empty", "world empty has no scene.json"},
      {"dir", "world dir scene.json is not a file of at most 1 MB"},
      {"syntax", "world syntax scene.json: …"},
      {"trailing", "world trailing scene.json: trailing characters at line 1 column …"},
      {"unnamed", "world unnamed scene.json: missing field `name`"},
      {"colour", "world colour scene.json: …"},
      {"escape", "world escape points outside its package: ../x.glb"},
      {"array", "world array points outside its package: /etc/x"},
  };
  for (const auto& c : cases) {
    const auto world = load_world(assets.root(), c.id);
    ASSERT_FALSE(world) << c.id;
    // The mark "…" takes three bytes in UTF-8, so cutting 3 from the size leaves the bare prefix:
    // "world syntax scene.json: …" is compared as "world syntax scene.json: ".
    if (c.error.ends_with("…")) {
      EXPECT_TRUE(world.error().starts_with(c.error.substr(0, c.error.size() - 3))) << world.error();
    } else {
      EXPECT_EQ(world.error(), c.error);
    }
  }
  // JSON syntax errors carry their place; reading errors of the tree do not.
  EXPECT_TRUE(load_world(assets.root(), "syntax").error().ends_with(" at line 1 column 8"));
}

TEST(WorldLoad, AWorldFolderLinkedFromOutsideWorldsIsRefused) {
  AssetFolder assets;
  assets.write("elsewhere/scene.json", kPlainScene);
  // The target holds a valid scene and lies under the assets root, so the link out of worlds is
  // the only ground for refusal. This call makes no parent folders, so worlds must exist already.
  fs::create_directory_symlink(assets.root() / "elsewhere", assets.root() / "worlds/linked");
  EXPECT_EQ(load_outcome(assets, "linked"), "world linked is outside the assets folder");
}

TEST(WorldLoad, AnyLinkInsideThePackageIsRefusedByItsName) {
  AssetFolder assets;
  const fs::path package = assets.world("w", kPlainScene);
  // The link points to a file of the same package, which shows that the walk refuses links as such
  // and does not weigh where they lead.
  fs::create_symlink(package / "scene.json", package / "alias.json");
  EXPECT_EQ(load_outcome(assets, "w"), "package entry leaves the package: alias.json");
  // A link to nothing too, though its target cannot be found.
  fs::remove(package / "alias.json");
  // The first link had to be removed before this one, or it could be the one reported. fs::remove
  // takes away the link itself and leaves scene.json in place.
  fs::create_symlink(package / "gone.json", package / "dangling.json");
  EXPECT_EQ(load_outcome(assets, "w"), "package entry leaves the package: dangling.json");
}

TEST(WorldLoad, APackageHoldsAtMost4096Entries) {
  AssetFolder assets;
  const fs::path package = assets.world("w", kPlainScene);
  fs::create_directory(package / "many");
  // scene.json, the folder and 4094 files in it.
  for (int i = 0; i < 4094; ++i) std::ofstream(package / "many" / std::to_string(i));
  // 1 + 1 + 4094 makes exactly 4096, the last count accepted. Folders count as entries just as
  // files do.
  EXPECT_EQ(load_outcome(assets, "w"), "loaded");
  // The unnamed stream closes at the end of the statement, so the 4097th entry is on disk before
  // the next load.
  std::ofstream(package / "many" / "one-more");
  EXPECT_EQ(load_outcome(assets, "w"), "package has too many files");
}

TEST(WorldLoad, FoldersNestEightLevelsAndNotNine) {
  AssetFolder assets;
  const fs::path package = assets.world("w", kPlainScene);
  fs::path deepest = package;
  // This only builds the path, and the folders appear with create_directories. Level 1 is the
  // folder directly inside the package, so the package folder itself is not counted.
  for (int level = 1; level <= 8; ++level) deepest /= "level" + std::to_string(level);
  fs::create_directories(deepest);
  EXPECT_EQ(load_outcome(assets, "w"), "loaded");
  fs::create_directory(deepest / "level9");  // empty, and still too deep
  EXPECT_EQ(load_outcome(assets, "w"), "package folders are nested too deep");
}

TEST(WorldLoad, SceneJsonHoldsAtMostOneMebibyte) {
  AssetFolder assets;
  std::string scene = kPlainScene;
  // Spaces after the document are valid JSON whitespace, so the padding changes the size and
  // nothing else. kPlainScene must be shorter than this, or resize would cut it.
  scene.resize(1'048'576, ' ');
  assets.world("w", scene);
  EXPECT_EQ(load_outcome(assets, "w"), "loaded");
  // At 1,048,577 bytes the scene is one byte over: the "1 MB" of the message means 1024 × 1024
  // bytes.
  assets.world("w", scene + " ");
  EXPECT_EQ(load_outcome(assets, "w"), "world w scene.json is not a file of at most 1 MB");
}

}  // namespace
}  // namespace renderer::world
