// Model keys of model elements, the gear.json piece list and the face gear
// selection resolved against the manifest's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "render/detail/gear/pieces.hpp"
#include "render/detail/model_key.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
using render::model_key;
using render::path_form;
using render::read_face_gear;
using render::gear::ManifestPiece;
using render::gear::read_gear_pieces;

void write_with_dirs(const fs::path& path, const std::string& text) {
  // An ofstream does not create folders and would fail without a word, so the parents are made
  // first. Binary mode keeps the file's size equal to the text's, which the stamp test relies on.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

sc::Model model(std::string src) {
  sc::Model m;
  m.src = std::move(src);
  return m;
}

TEST(ModelKey, FaceAndPiecesSuffixesInThatOrder) {
  sc::Model plain = model("head.glb");
  EXPECT_EQ(model_key("/w", plain), "/w/head.glb");
  sc::Model face = plain;
  face.face.emplace();
  // Set outright so the expectation does not hang on the default of `pieces`.
  face.face->deform.pieces = false;
  EXPECT_EQ(model_key("/w", face), "/w/head.glb#face");
  face.face->deform.pieces = true;
  // The order matters to `load_model`, which strips "#pieces" from the end before "#face"; the
  // reverse order leaves a suffix in the path.
  EXPECT_EQ(model_key("/w", face), "/w/head.glb#face#pieces");
}

// No skeleton is named here, so the key falls back to a character under "../assets", joined to the
// scene folder with its ".." left in place. The two stamps, for clip and skeleton, follow both
// paths.
TEST(ModelKey, MotionCarriesStampsAndTheDefaultCharacter) {
  test_support::TempDir dir;
  sc::Model m = model("dancer.glb");
  m.motion = "walk.clip";
  const std::string base = dir.path().string();
  const std::string missing_key = model_key(dir.path(), m);
  EXPECT_EQ(missing_key, base + "/dancer.glb#motion=" + base + "/walk.clip|" + base +
                             "/../assets/characters/heroes/dancer-f1.gkch|missing|missing");
  // Five bytes are written so that the stamp begins with a known size, "5-". Because the key
  // changes when the file appears, a result stored under the old key is not taken for the new
  // content.
  write_with_dirs(dir.path() / "walk.clip", "12345");
  const std::string present_key = model_key(dir.path(), m);
  EXPECT_NE(present_key, missing_key);
  EXPECT_NE(present_key.find("|5-"), std::string::npos) << present_key;
}

// The motion part lists both paths and then both stamps, whereas "#from=" and "#moves=" put each
// stamp right after its path. Neither repeats the skeleton, which the loader takes from the motion
// part.
TEST(ModelKey, FromAndMovesPartsFollowInOrder) {
  sc::Model m = model("d.glb");
  m.motion = "a";
  m.motion_skel = "s";
  m.motion_from = sc::MotionFrom{"f", 4, 2.0f};
  m.moves = sc::Moves{{{"m0", 0, 1.0f}, {"m1", 0, 1.0f}}, 4, 2.0f, 0};
  EXPECT_EQ(model_key("/w", m),
            "/w/d.glb#motion=/w/a|/w/s|missing|missing#from=/w/f|missing#moves=/w/m0|missing|/w/m1|missing");
  // With no clips the marker is still written. The loader reads this form as one move with an
  // empty path.
  m.moves->clips.clear();
  EXPECT_TRUE(model_key("/w", m).ends_with("#moves="));
}

TEST(ModelKey, PathsCompareComponentByComponent) {
  EXPECT_EQ(path_form("/w//a/./b.glb"), path_form("/w/a/b.glb"));
  EXPECT_EQ(path_form("w/a/"), path_form("w/a"));
  // The ".." step is kept: if x is a symbolic link, /w/x/.. may be some folder other than /w, so
  // folding it could equate two different files.
  EXPECT_NE(path_form("/w/x/../b.glb"), path_form("/w/b.glb"));
}

// `names` and `files` go by position: entry i of both describes the i-th piece returned.
struct PiecesCase {
  const char* name;
  const char* text;
  std::vector<std::string> names;
  std::vector<std::string> files;
};

TEST(GearPieces, ListForms) {
  // An array keeps its order, while the object form comes back sorted by name. A piece without a
  // file gets its name plus ".glb". One without a name takes the file's stem, which loses just the
  // last extension: visor.v2.glb becomes visor.v2. "glb" is accepted in place of "file".
  const std::vector<PiecesCase> cases{
      {"array", R"([{"name":"b","file":"x/b.glb"},{"name":"a"}])", {"b", "a"}, {"x/b.glb", "a.glb"}},
      {"object sorted", R"({"pieces":{"b":{"file":"x/b.glb"},"a":{}}})", {"a", "b"}, {"a.glb", "x/b.glb"}},
      {"pieces member", R"({"pieces":[{"name":"b","file":"x/b.glb"},{"name":"a"}]})", {"b", "a"}, {"x/b.glb", "a.glb"}},
      {"stem of file", R"([{"file":"dir/visor.v2.glb"},{"glb":"m.glb"}])", {"visor.v2", "m"}, {"dir/visor.v2.glb", "m.glb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto pieces = read_gear_pieces(c.text);
    ASSERT_TRUE(pieces) << pieces.error();
    std::vector<std::string> names, files;
    for (const ManifestPiece& p : *pieces) {
      names.push_back(p.name);
      files.push_back(p.file);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(files, c.files);
  }
}

TEST(GearPieces, CoversAndBehaviours) {
  auto pieces = read_gear_pieces(
      R"({"behaviours":{"spin":1,"glow":2},"pieces":[{"name":"a","covers":"MOUTH","behaviours":{"spin":3}},)"
      R"({"name":"b","covers":["Eyes",7,"full"]}]})");
  ASSERT_TRUE(pieces) << pieces.error();
  EXPECT_EQ((*pieces)[0].covers, std::vector<std::string>{"mouth"});
  // Covers may be one string or a list and are lowercased. The 7 is skipped because it is not a
  // string, whereas an unknown word such as "nose" is an error.
  EXPECT_EQ((*pieces)[1].covers, (std::vector<std::string>{"eyes", "full"}));
  // The manifest's behaviours serve as defaults under the piece's own: spin 3 replaces 1 and glow
  // is inherited, so piece a ends with two.
  EXPECT_EQ(*(*pieces)[0].behaviours.at("spin").if_unsigned(), 3u);
  EXPECT_EQ((*pieces)[0].behaviours.size(), 2u);
}

TEST(GearPieces, Refusals) {
  // Duplicates are found on the final name: b/a.glb has no name of its own, takes the stem a and
  // collides with the first piece.
  const std::vector<std::pair<const char*, const char*>> cases{
      {R"([{"name":"a","covers":"nose"}])", "gear.json: piece a: unknown cover nose"},
      {R"([{"name":"a"},{"file":"b/a.glb"}])", "gear.json: piece a listed twice"},
      {R"([])", "gear.json: no pieces"},
      {R"({"pieces":{}})", "gear.json: no pieces"},
      {R"(7)", "gear.json: expected a list of pieces"},
      {R"([{"covers":"eyes"}])", "gear.json: a piece has neither name nor file"},
  };
  for (const auto& [text, message] : cases) {
    auto pieces = read_gear_pieces(text);
    ASSERT_FALSE(pieces) << text;
    EXPECT_EQ(pieces.error(), message);
  }
  auto broken = read_gear_pieces("[{");
  ASSERT_FALSE(broken);
  // The rest of the message is the JSON parser's wording, so just the prefix is checked.
  EXPECT_TRUE(broken.error().starts_with("gear.json: ")) << broken.error();
}

// GoogleTest builds a new fixture for each test, so changes to `gear` and files in `dir` do not
// carry over.
class FaceGear : public ::testing::Test {
 protected:
  void SetUp() override {
    write_with_dirs(dir.path() / "kit" / "gear.json",
                    R"([{"name":"visor"},{"name":"crown_halo"},{"name":"mask","file":"m/mask.glb"}])");
  }
  std::vector<std::string> files(const core::gear::Gear& gear) {
    auto pieces = read_face_gear(dir.path(), gear);
    // ASSERT needs a void function, so this one uses EXPECT and then tests the result again before
    // reading it. Paths are returned relative to the temporary folder, whose name varies.
    EXPECT_TRUE(pieces) << pieces.error();
    std::vector<std::string> out;
    if (pieces) {
      for (const auto& p : *pieces) out.push_back(fs::path(p.file).lexically_relative(dir.path()).string());
    }
    return out;
  }
  test_support::TempDir dir;
  core::gear::Gear gear{.manifest = "kit/gear.json"};
};

TEST_F(FaceGear, ListedNamesInOrderResolvedBesideTheManifest) {
  // A named selection keeps the caller's order and its repeats, so mask is returned twice, and it
  // overrides the order of the manifest.
  gear.pieces = {"mask", "visor", "mask"};
  EXPECT_EQ(files(gear), (std::vector<std::string>{"kit/m/mask.glb", "kit/visor.glb", "kit/m/mask.glb"}));
}

TEST_F(FaceGear, TheHaloOnlyWhenActive) {
  // An empty selection takes the manifest's pieces in their order but leaves out crown_halo. Once
  // `active` names it, it returns at its own place, second, not at the end.
  EXPECT_EQ(files(gear), (std::vector<std::string>{"kit/visor.glb", "kit/m/mask.glb"}));
  gear.active = "crown_halo";
  EXPECT_EQ(files(gear), (std::vector<std::string>{"kit/visor.glb", "kit/crown_halo.glb", "kit/m/mask.glb"}));
}

TEST_F(FaceGear, Failures) {
  // Names match by exact case, and one unknown name fails the whole selection although visor
  // exists.
  gear.pieces = {"visor", "Visor"};
  auto missing = read_face_gear(dir.path(), gear);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "face gear: no piece Visor in gear.json");
  gear.manifest = "none/gear.json";
  auto unreadable = read_face_gear(dir.path(), gear);
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), (dir.path() / "none/gear.json").string() + ": No such file or directory");
}

TEST_F(FaceGear, AManifestOutsideTheSceneFolderIsRefusedUnread) {
  // The scene lies two folders down so that "../../kit/gear.json" reaches a manifest that exists.
  // The three paths all lead to that same readable file, so the errors come from the path rules
  // and not from a failed open.
  const fs::path scene = dir.path() / "worlds" / "w";
  fs::create_directories(scene);
  // The link's own path stays inside the scene; the target has to be resolved to see that it leads
  // out.
  fs::create_symlink(dir.path() / "kit" / "gear.json", scene / "linked.json");
  gear.pieces.clear();
  const std::pair<std::string, std::string> cases[] = {{"../../kit/gear.json", "a \"..\" step"},
                                                       {"linked.json", "leads outside its folder"},
                                                       {(dir.path() / "kit/gear.json").string(), "an absolute path"}};
  for (const auto& [manifest, reason] : cases) {
    gear.manifest = manifest;
    auto refused = read_face_gear(scene, gear);
    ASSERT_FALSE(refused) << manifest;
    EXPECT_EQ(refused.error(), "gear.manifest " + manifest + ": " + reason);
  }
}

}  // namespace
