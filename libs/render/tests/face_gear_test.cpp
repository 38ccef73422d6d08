// Face gear, facial elements and flyers prepared for a scene on lavapipe:
// the face-world fixture end to end, the refusals and what they leave in the
// model cache, and the keys of one piece on two heads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "render/detail/face_gear.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace sc = core::scene;
using namespace face_world;
using render::cine::elements::Kind;

// Each test gets its own temporary folder with two heads in it: head.glb, which can wear pieces,
// and flat.glb, which the renderer treats as not normalized.
class FaceGearTest : public RenderGpuTest {
 protected:
  void SetUp() override {
    RenderGpuTest::SetUp();
    touch("head.glb");
    touch("flat.glb");
  }
  void touch(const std::string& name) { piece_files::write(dir.path() / name, "x"); }
  // Writes a glTF with one node per triangle, named after the file's stem and a number, so
  // gear/visor.gltf holds the node visor0. Manifests refer to nodes by these names, and the cap
  // test counts on one triangle per piece by default.
  void piece(const std::string& name, std::size_t triangles = 1) {
    std::vector<piece_files::Node> nodes;
    const std::string stem = fs::path(name).stem().string();
    for (std::size_t i = 0; i < triangles; ++i) nodes.push_back({fmt::format("{}{}", stem, i)});
    piece_files::write(dir.path() / name, piece_files::gltf(nodes));
  }
  // Pieces are cached under their path followed by "#gear[" and the placement. Counting that mark
  // leaves out the heads, which share the same cache.
  std::size_t gear_keys(const render::RendererCore& renderer) const {
    return static_cast<std::size_t>(std::ranges::count_if(
        renderer.model_cache(), [](const auto& entry) { return entry.first.find("#gear[") != std::string::npos; }));
  }
  // Builds the pieces directly, without a manifest, for tests that call load_gear_set themselves.
  // The file name also serves as the piece's name.
  std::vector<render::ResolvedPiece> resolved(const std::vector<std::string>& files) const {
    std::vector<render::ResolvedPiece> pieces;
    for (const auto& file : files) pieces.push_back({file, dir.path() / file, {}, {}});
    return pieces;
  }

  test_support::TempDir dir;
};

TEST_F(FaceGearTest, AFaceWorldPreparesItsGearElementsAndFlyers) {
  piece("gear/visor.gltf");
  piece("gear/crown.gltf", 2);
  // The two pieces give `covers` in different forms: one upper-case string, and a list with a
  // number in it. The checks below expect lower-case names and the number dropped. The behaviour
  // is keyed by the node visor0, not by the piece.
  piece_files::write(dir.path() / "gear/gear.json",
                     R"({"behaviours": {"visor0": {"sv_behaviour": "scan"}},)"
                     R"( "pieces": [{"name": "visor", "file": "visor.gltf", "covers": "EYES"},)"
                     R"( {"name": "crown", "file": "crown.gltf", "covers": ["crown", 3]}]})");
  piece("fx/orb.gltf");
  piece("fx/shield.gltf");
  // This manifest is a bare list, while gear.json wraps its list in an object with "pieces"; both
  // forms are read.
  piece_files::write(dir.path() / "fx/elements.json",
                     R"([{"name": "orb", "file": "orb.gltf", "kind": "fly"}, {"name": "shield_a", "file": "shield.gltf", "kind": "shield"}])");
  auto look = elements({"fx/elements.json"});
  // Anchoring is set in the face's own look. The flyers read the same manifest without it, so one
  // piece ends up attached on the face and floating among the flyers.
  look.anchored = {"shield_a"};
  const sc::Scene scene = frame_scenes::scene_of(
      {with_elements(with_gear(head("head.glb"), "gear/gear.json"), look), flyers({"fx/elements.json"})});
  ASSERT_TRUE(scene.cinematic());

  render::RendererCore renderer = make_renderer(gpu());
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  // set_scene succeeds even when a set is refused, and a refusal shows only in the log, so the
  // empty log is what proves that all three sets loaded.
  EXPECT_EQ(test_support::captured_log(), "");

  const auto& source = renderer.slot(renderer.shown()).source;
  ASSERT_TRUE(source);
  // Entries follow the order of the scene's elements: 0 is the head with its gear and facial
  // pieces, 1 is the flyers.
  const auto& entries = source->entries;
  ASSERT_TRUE(entries[0]);
  const auto& gear = entries[0]->face_gear;
  ASSERT_EQ(gear.size(), 2u);
  EXPECT_EQ(gear[0].name, "visor");
  EXPECT_EQ(gear[1].name, "crown");
  EXPECT_EQ(gear[0].covers, std::vector<std::string>{"eyes"});
  EXPECT_EQ(gear[1].covers, std::vector<std::string>{"crown"});
  // One look per node: the crown file was written with two triangles, so it has two parts.
  ASSERT_EQ(gear[1].part_looks.size(), 2u);
  EXPECT_EQ(gear[1].part_looks[0].base_color, (std::array<float, 4>{0.2f, 0.4f, 0.6f, 1.0f}));
  EXPECT_EQ(gear[0].pieces->parts[0].surface.behaviour, render::gear::Behaviour::Scan);
  EXPECT_EQ(gear[1].pieces->parts[0].surface.behaviour, render::gear::Behaviour::None);
  ASSERT_TRUE(renderer.meshes()[gear[0].slot]);
  EXPECT_EQ(renderer.meshes()[gear[0].slot]->placement.scale, 0.5f) << "placed by the head";

  const auto& facial = entries[0]->pieces;
  ASSERT_EQ(facial.size(), 2u);
  EXPECT_EQ(facial[0].second.kind, Kind::Floating);
  EXPECT_EQ(facial[1].first.name, "shield_a");
  EXPECT_EQ(facial[1].second.kind, Kind::Attached) << "anchored";
  EXPECT_TRUE(facial[0].first.covers.empty());

  ASSERT_TRUE(entries[1]);
  const auto& flown = entries[1]->pieces;
  ASSERT_EQ(flown.size(), 2u);
  EXPECT_EQ(flown[1].second.kind, Kind::Floating) << "the flyers record anchors only its own list";
  EXPECT_NE(flown[0].first.slot, facial[0].first.slot) << "flyers are placed in world space";
  // The same orb file is cached twice, since the key includes the placement. The flyers use the
  // origin at scale 1, the face uses the head's centre (0, 1, 0) at scale 0.5.
  EXPECT_TRUE(renderer.model_cache().contains((dir.path() / "fx/orb.gltf").string() + "#gear[0.0, 0.0, 0.0, 1.0]"));
  EXPECT_TRUE(renderer.model_cache().contains((dir.path() / "fx/orb.gltf").string() + "#gear[0.0, 1.0, 0.0, 0.5]"));
  const auto& files = renderer.scene_files();
  EXPECT_NE(std::ranges::find(files, (dir.path() / "gear/gear.json").string()), files.end());
  EXPECT_NE(std::ranges::find(files, (dir.path() / "fx/elements.json").string()), files.end());

  // A second set finds every piece in the cache.
  const std::size_t cached = renderer.model_cache().size();
  // An unchanged cache size shows that the keys come out the same on a second set; a key that
  // varied would add new entries.
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(renderer.model_cache().size(), cached);
}

TEST_F(FaceGearTest, AHeadThatIsNotNormalizedRefusesItsSets) {
  piece("gear/visor.gltf");
  piece_files::write(dir.path() / "gear/gear.json", R"([{"name": "visor", "file": "visor.gltf"}])");
  // This manifest is wrong in itself, and it is also worn by a head that cannot take gear, so it
  // shows which of the two is reported.
  piece_files::write(dir.path() / "gear/broken.json", R"([{"name": "visor", "covers": "chin"}])");
  piece_files::write(dir.path() / "e.json", R"([{"name": "orb", "file": "gear/visor.gltf"}])");
  render::RendererCore renderer = make_renderer(gpu());
  struct Row {
    std::string manifest;
    std::string line;
  };
  // The first row names the unknown cover and not the head, so the manifest is read and checked
  // before the head is. A valid manifest gets as far as the head's own refusal.
  for (const Row& row : {Row{"gear/broken.json", "face gear refused: gear.json: piece visor: unknown cover chin\n"},
                         Row{"gear/gear.json", "face gear refused: the head model is not normalized\n"}}) {
    const sc::Scene scene =
        frame_scenes::scene_of({with_elements(with_gear(head("flat.glb"), row.manifest), elements({"e.json"}))});
    // The capture starts again for each row, so the text compared below belongs to one scene only.
    test_support::capture_log();
    ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f)) << "the scene is still set";
    EXPECT_EQ(test_support::captured_log(),
              row.line + "face elements refused: the head model is not normalized\n");
  }
  // Neither refusal may leave a piece behind in the cache.
  EXPECT_EQ(gear_keys(renderer), 0u);
}

TEST_F(FaceGearTest, AThirdPieceOverTheCapRefusesTheSetAndTheFirstTwoStayCached) {
  piece("a.gltf");
  piece("b.gltf");
  piece("c.gltf");
  render::RendererCore renderer = make_renderer(gpu());
  // The name given here opens the error text, and 2 is the cap on triangles for the whole set, not
  // for one piece.
  const render::SetDescription set{"flyers", 2, 1024, {{0, 0, 0}, 1.0f}, dir.path()};
  auto loaded = render::load_gear_set(renderer, gpu(), resolved({"a.gltf", "b.gltf", "c.gltf"}), set);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "flyers: 3 triangles over the cap of 2; list fewer pieces or raise max_tris");
  // The running total is checked piece by piece: a and b bring it to 2 and are loaded, c would
  // make it 3 and is turned away before loading. What was loaded stays cached for a later set.
  EXPECT_EQ(gear_keys(renderer), 2u) << "the third piece never reached the GPU";
  // Exactly 2 triangles is allowed; only a total above the cap refuses.
  loaded = render::load_gear_set(renderer, gpu(), resolved({"a.gltf", "b.gltf"}), set);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->size(), 2u);
}

TEST_F(FaceGearTest, OnePieceOnTwoHeadsGivesTwoKeys) {
  piece("visor.gltf");
  render::RendererCore renderer = make_renderer(gpu());
  // Both calls name the same file and differ only in placement, so any difference in slot or key
  // must come from that. Sharing a slot would place the piece on the second head as it sits on the
  // first.
  auto first = render::load_gear_set(renderer, gpu(), resolved({"visor.gltf"}),
                                          {"face gear", 100, 1024, {{0, 1, 0}, 0.5f}, dir.path()});
  auto second = render::load_gear_set(renderer, gpu(), resolved({"visor.gltf"}),
                                           {"face gear", 100, 1024, {{0, 1.5f, 0}, 0.25f}, dir.path()});
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->at(0).slot, second->at(0).slot);
  EXPECT_EQ(gear_keys(renderer), 2u);
}

TEST_F(FaceGearTest, PieceFilesLeadingOutOfTheSceneFolderRefuseTheirSet) {
  // The scene folder is a subfolder of the temporary one, so ../x.glb really exists on disk. The
  // refusal is thus about where the file lies, not about a missing file.
  const fs::path scene_dir = dir.path() / "world";
  piece("x.glb");  // beside the world, not in it
  piece_files::write(scene_dir / "gear.json", R"([{"name": "visor", "file": "../x.glb"}])");
  piece_files::write(scene_dir / "e.json", R"([{"name": "orb", "file": "../x.glb"}])");
  piece_files::write(scene_dir / "head.glb", "x");
  fs::create_directories(scene_dir / "sub");
  // The link's own path lies inside the scene folder and only its target is outside, so comparing
  // path text would not catch it; the check has to follow the link.
  fs::create_symlink(dir.path() / "x.glb", scene_dir / "sub/link.glb");
  piece_files::write(scene_dir / "linked.json", R"([{"name": "orb", "file": "sub/link.glb"}])");
  // The ".." is kept as written, because the message quotes the joined path and not the resolved
  // one.
  const std::string outside = (scene_dir / "../x.glb").string();
  render::RendererCore renderer = make_renderer(gpu());
  const sc::Scene scene = frame_scenes::scene_of(
      {with_elements(with_gear(head("head.glb"), "gear.json"), elements({"e.json"})), flyers({"linked.json"})});
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, scene_dir, 0.0f));
  // Each set is refused by itself, in the order gear, elements, flyers, and one refusal does not
  // stop the next set from being tried.
  EXPECT_EQ(test_support::captured_log(),
            fmt::format("face gear refused: {0}: leads outside the scene folder\n"
                        "face elements refused: {0}: leads outside the scene folder\n"
                        "flyers refused: {1}: leads outside the scene folder\n",
                        outside, (scene_dir / "sub/link.glb").string()));
  EXPECT_EQ(gear_keys(renderer), 0u);
}

}  // namespace
}  // namespace render_test
