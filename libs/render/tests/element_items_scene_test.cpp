// A face world set on the stage renderer (lavapipe): a head with a wire
// cage, lasers, bursts, a gear set and an element pack, and a flyers
// element; the scene's items come out of the default cinematic build.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

using namespace face_world;
using render::wire::WireInst;

class ElementItemsScene : public RenderGpuTest {
 protected:
  test_support::TempDir dir;
};

TEST_F(ElementItemsScene, AFaceWorldBuildsItsWireRigsAndPieceWords) {
  piece_files::write(dir.path() / "head.glb", "x");
  piece_files::write(dir.path() / "cage.obj", "v -1 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 -1\nf 1 2 3\nf 1 3 4\n");
  piece_files::write(dir.path() / "gear/visor.gltf",
                     piece_files::gltf({{"lens_l", R"({"laser_emitter": true})"},
                                        {"lens_r", R"({"laser_emitter": true})"}}));
  piece_files::write(dir.path() / "gear/gear.json",
                     R"([{"name": "visor", "file": "visor.gltf", "covers": "eyes"}])");
  piece_files::write(dir.path() / "fx/orb.gltf", piece_files::gltf({{"orb0"}, {"orb1"}}));
  piece_files::write(dir.path() / "fx/chain.gltf", piece_files::gltf({{"link_0"}, {"link_1"}}));
  piece_files::write(dir.path() / "fx/elements.json",
                     R"({"pieces": [{"name": "orb", "file": "orb.gltf", "kind": "fly"},)"
                     R"( {"name": "chain", "file": "chain.gltf", "kind": "chain", "pitch": 0.1}]})");
  sc::Model model = with_elements(with_gear(head("head.glb"), "gear/gear.json"), elements({"fx/elements.json"}));
  model.face->wire = "cage.obj";
  model.face->lasers = 1.0f;
  model.face->bursts = 1.0f;
  model.face->elements->chains.links = 5;
  const sc::Scene scene = frame_scenes::scene_of({model, flyers({"fx/elements.json"})});

  render::RendererCore renderer = make_renderer(gpu());
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  const auto& built = renderer.slot(renderer.shown()).cine_scene;
  ASSERT_TRUE(built);

  ASSERT_EQ(built->model_items.size(), 1u);
  EXPECT_FALSE(built->model_items[0].parts.empty()) << "the head's own mesh parts";
  ASSERT_EQ(built->wire_heads.size(), 1u);
  ASSERT_EQ(built->laser_roots.size(), 1u);
  ASSERT_EQ(built->gear_rigs.size(), 1u);
  EXPECT_EQ(built->gear_rigs[0].names, std::vector<std::string>{"visor"});
  // Eight face roots and four per gear laser source.
  const auto [cages, roots] = built->wire_ranges;
  EXPECT_EQ(roots, cages + 8 + 2 * 4);
  EXPECT_GE(built->wire_list.size(), roots);
  EXPECT_TRUE(std::ranges::all_of(built->wire_list, [](const WireInst& w) { return w.a[3] == 0.0f; }));

  ASSERT_EQ(built->element_rigs.size(), 1u);
  EXPECT_EQ(built->element_rigs[0].links, (std::vector<std::uint32_t>{1, 2}));
  ASSERT_EQ(built->flyers_rigs.size(), 1u);
  EXPECT_EQ(built->flyers_rigs[0].element, 1u);
  // The visor, the orb, the chain (ceil(5 / 2) = 3 repeats), then the flyers' orb and chain.
  std::vector<std::uint32_t> repeats, serials;
  for (const auto& word : built->piece_words) {
    repeats.push_back(word.repeat);
    serials.push_back(word.serial);
  }
  EXPECT_EQ(repeats, (std::vector<std::uint32_t>{1, 1, 3, 1, 1}));
  EXPECT_EQ(serials, (std::vector<std::uint32_t>{0, 1, 2, 5, 6}));
  EXPECT_EQ(built->model_piece_words, 3u);
}

}  // namespace
}  // namespace render_test
