// The inner light and the background grid through the cinematic frame
// driver at 96 x 54: a face model (the built-in sphere) whose look opens its
// skin and lights it from inside, and a grid behind it, set up as the
// renderer sets a scene and drawn by `visuals_frame`, against their goldens.
#include <algorithm>

#include "cine_frame_fixture.hpp"
#include "frame_scenes.hpp"
#include "render/detail/cine/scene_start.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/visuals_frame.hpp"
#include "render/detail/models/builtin_meshes.hpp"
#include "render/detail/models/upload.hpp"
#include "test_support/golden.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace sc = core::scene;
namespace vis = render::cine;

// Draws one frame of a small stage and reads back the picture together with two marks from the
// frame state: the shaft turn and whether a grid row exists. `stage` builds the scene, and `draw`
// prepares resources, uploads the sphere, records the frame and submits it. Each test draws a
// plain stage and one with a single feature added, so a difference in the pictures comes from that
// feature, and then compares with a golden.
constexpr std::uint32_t kGridWidth = 96;
constexpr std::uint32_t kGridHeight = 54;

sc::Element face_model(bool lit) {
  sc::Model m;
  m.src = "head";
  m.face.emplace();
  // The same for the lit and the unlit face, so the two pictures differ by the inner light and not
  // by the skin.
  m.face->skin = 0.2f;
  if (lit) {
    core::inner::InnerRays rays;
    rays.intensity = 3.0f;
    rays.floor = 1.0f;
    rays.dust_count = 300;
    rays.dust_size = 2.0f;
    m.face->inner_rays = rays;
  }
  return m;
}

sc::Scene stage(bool lit, bool grid) {
  // The face comes first: `draw` fills entry 0 and model slot 0 for it.
  std::vector<sc::Element> elements{face_model(lit)};
  if (grid) {
    core::bggrid::BgGrid g;
    g.form = core::bggrid::BgForm::Plane;
    g.cells = {10.0f, 6.0f};
    g.gain = 1.0f;
    elements.emplace_back(g);
  }
  return frame_scenes::lit_floor_stage(std::move(elements));
}

class InnerGridFrameTest : public CineFrameTest {
 protected:
  // Shared by the draws of one test, while the resources and their state are made anew for each
  // draw.
  render::cine::elements::SurfaceCaches surfaces_;
  struct Drawn {
    std::vector<float> picture;
    std::uint32_t shaft = 0;
    bool grid_row = false;
  };
  Drawn draw(const sc::Scene& scene) {
    test_support::TempDir dir;
    vis::CineResources resources = must(vis::CineResources::create(device_));
    std::optional<vis::prep::CineScene> prepared;
    const auto meshes = render::models::builtin_meshes();
    const auto sphere = std::ranges::find_if(meshes, [](const auto& m) { return m.first == "sphere"; });
    // One entry per scene element; those of elements other than the face stay empty.
    render::CineModelEntries entries(scene.elements.size());
    entries[0].emplace();
    entries[0]->parts = sphere->second.parts;
    // Fills `prepared`, which the next call dereferences, so the two must keep this order.
    must(vis::build_scene_visuals(resources, prepared, device_, queue_, scene, dir.path(), entries, 1.0f, 4096, surfaces_, {}));
    vis::start_cine_scene(*resources.state, *prepared, scene);
    std::vector<std::optional<render::models::MeshGpu>> models(1);
    models[0].emplace();
    must(render::models::upload_mesh_buffers(device_, sphere->second, "head", *models[0]));
    core::features::MusicFrame music;
    // The values agree with each other: 5 s at 120 beats a minute is 10 beats, or 2.5 bars of
    // four. Being fixed, they keep the picture repeatable for the golden.
    music.time_s = 5.0f;
    music.tempo_bpm = 120.0f;
    music.beat = 10.0f;
    music.bar = 2.5f;
    music.energy = 0.9f;
    const gpu::Texture output = make_target(kGridWidth, kGridHeight);
    const gpu::TextureView target = view_of(output);
    auto encoder = device_.create_command_encoder("test frame");
    record_frame({resources, *prepared}, encoder, target, kGridWidth, kGridHeight, music, models);
    submit(encoder);
    // Read after the one frame is recorded, so a turn of 1 means that the frame advanced it once
    // from 0.
    return {read_half(output), resources.state->shaft, resources.state->grid_row.has_value()};
  }
};

TEST_F(InnerGridFrameTest, AnOpenFaceLitFromInsideDrawsItsLight) {
  const Drawn dark = draw(stage(false, false));
  const Drawn lit = draw(stage(true, false));
  EXPECT_EQ(dark.shaft, 0u) << "no inner light, no shaft turn";
  EXPECT_EQ(lit.shaft, 1u) << "the inner light drew";
  // Checked apart from the golden, so a golden stored without the light could not hide its
  // absence.
  EXPECT_NE(lit.picture, dark.picture);
  EXPECT_TRUE(test_support::matches_golden("cine-frame-inner-light", kGridWidth, kGridHeight, encoded(lit.picture)));
}

TEST_F(InnerGridFrameTest, ABackgroundGridDrawsBehindTheFace) {
  // Both stages leave the inner light off, so the grid is the one difference.
  const Drawn bare = draw(stage(false, false));
  const Drawn grid = draw(stage(false, true));
  EXPECT_FALSE(bare.grid_row);
  EXPECT_TRUE(grid.grid_row);
  EXPECT_NE(grid.picture, bare.picture);
  EXPECT_TRUE(test_support::matches_golden("cine-frame-bg-grid", kGridWidth, kGridHeight, encoded(grid.picture)));
}

}  // namespace
}  // namespace render_test
