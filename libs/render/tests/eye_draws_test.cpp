// The eye draws of the geometry pass: each face's two eye rows after the
// scene's world, model, tunnel, floor and flyers rows, in the material of
// the first model draw of its mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "prep_faces.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/eye_draws.hpp"
#include "render/detail/cine/state.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace prep = render::cine::prep;
using render::cine::EyeDraw;

TEST(EyeDraws, EachFaceTakesTheMaterialOfItsMeshsFirstDrawAndItsTwoRows) {
  prep::CineScene scene;
  scene.worlds.resize(2);
  scene.tunnel_items.resize(1);
  scene.flyers_rigs.resize(1);
  for (const std::uint64_t mesh : {5u, 3u, 9u}) {
    prep::ModelItem item = prep_faces::face_item();
    item.mesh = mesh;
    scene.model_items.push_back(std::move(item));
  }
  // Item 1's mesh is drawn first by item 0's second part; mesh 9 is never drawn.
  scene.model_draws = {{.mesh = 5, .part = 0, .item = 0}, {.mesh = 3, .part = 1, .item = 0},
                       {.mesh = 3, .part = 0, .item = 1}};
  EXPECT_TRUE(render::cine::eye_draws(scene).empty()) << "no face showed its eyes this frame";

  scene.eye_pairs = {{.item = 1}, {.item = 2}, {.item = 0}};
  // Rows: 2 worlds, 3 models, 1 tunnel, the floor and 1 flyers row come first.
  const std::vector<EyeDraw> expected{{1, 8}, {std::nullopt, 10}, {0, 12}};
  EXPECT_EQ(render::cine::eye_draws(scene), expected);
}

}  // namespace

namespace render_test {
namespace {

class EyeDrawsStage : public RenderGpuTest {};

// A face model with its eyes on, set on the stage's renderer and drawn: the
// geometry pass draws its eye rows in the face's material, without a
// validation message.
TEST_F(EyeDrawsStage, AFacesEyesAreDrawnInTheGeometryPass) {
  constexpr std::uint32_t kW = 96, kH = 54;
  test_support::TempDir dir;
  piece_files::write(dir.path() / "head.glb", "x");
  core::scene::Model face = face_world::head("head.glb");
  face.face->eyes = core::eyes::EyesLook{};
  render::RendererCore renderer = face_world::make_renderer(gpu());
  must(renderer.set_scene(gpu(), frame_scenes::lit_floor_stage({face}), dir.path(), 0.0f));
  const gpu::Texture target = make_target(kW, kH);
  must(renderer.render(gpu(), prep_music::music_at(2.0f, 1.0f), view_of(target)));
  // The face's eye rows follow its own row and the floor's.
  const std::vector<render::cine::EyeDraw> expected{{0, 2}};
  EXPECT_EQ(render::cine::eye_draws(*renderer.slot(renderer.shown()).cine_scene), expected);
  EXPECT_TRUE(std::ranges::all_of(read_half(target), [](float v) { return std::isfinite(v); }));
}

}  // namespace
}  // namespace render_test
