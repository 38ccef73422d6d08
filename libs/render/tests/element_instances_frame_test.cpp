// The element instances in a cinematic frame on lavapipe: mesh fields in
// every layout and a runway with a cable and mirrored pieces, prepared as
// the element builder prepares them, written by the frame driver's
// instance step and drawn by the geometry pass.
#include <algorithm>
#include <cmath>

#include "cine_frame_fixture.hpp"
#include "frame_scenes.hpp"
#include "render/detail/cine/elements/build.hpp"
#include "render/detail/cine/prep/model_instances.hpp"
#include "render/detail/cine/scene_start.hpp"
#include "render/detail/cine/state.hpp"
#include "render/detail/cine/visuals_frame.hpp"
#include "render/detail/models/builtin_meshes.hpp"
#include "render/detail/models/upload.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace sc = core::scene;
namespace vis = render::cine;

constexpr std::uint32_t kElemW = 96;
constexpr std::uint32_t kElemH = 54;

// Seven fields, one per layout, side by side before the camera, then a
// runway of a cable piece and a plain piece, both mirrored.
void add_items(vis::prep::CineScene& scene, const render::models::MeshData& cube) {
  const vis::prep::LoadedMesh mesh{cube.parts, 0, {}, nullptr};
  constexpr std::array<sc::Layout, 7> layouts{sc::Layout::Ring,   sc::Layout::Grid,    sc::Layout::Sphere,
                                              sc::Layout::Helix,  sc::Layout::Spiral,  sc::Layout::Scatter,
                                              sc::Layout::Wall};
  std::uint64_t seed = 11;
  for (std::size_t k = 0; k < layouts.size(); ++k) {
    vis::prep::FieldSource field;
    field.field.layout = layouts[k];
    field.field.radius = 0.6f;
    field.field.size = 0.12f;
    field.field.spin = 0.4f;
    field.field.transform.position = {-4.5f + 1.5f * static_cast<float>(k), 1.2f, -4.0f};
    field.samples = render::frame::collect_element_parts(seed, 9);
    field.copies = 9;
    vis::prep::prep_model_instances(scene, field, mesh, 0, k);
  }
  core::runway::Runway runway;
  core::runway::Piece cable_piece;
  cable_piece.transform = {{1.5f, 0.2f, -6.0f}, {0, 0, 0}, 0.08f};
  cable_piece.mirror = true;
  cable_piece.cable = core::runway::Cable{.count = 2, .links = 8, .area = {2.0f, 1.0f, 4.0f}};
  core::runway::Piece plain;
  plain.transform = {{2.0f, 0.3f, -3.0f}, {0, 30, 0}, 0.4f};
  plain.mirror = true;
  runway.pieces = {cable_piece, plain};
  scene.runway = runway;
  for (std::uint64_t k = 0; k < 2; ++k) {
    sc::Model model;
    vis::prep::prep_model_instances(scene, model, mesh, vis::prep::kRunwaySource, k);
  }
}

class ElementInstancesFrameTest : public CineFrameTest {
 protected:
  render::cine::elements::SurfaceCaches surfaces_;
  struct View {
    vis::CineResources resources;
    vis::prep::CineScene scene;
  };
  View view_with(const sc::Scene& stage, bool items) {
    test_support::TempDir assets;
    View view{must(vis::CineResources::create(device_)), must(render::cine::elements::build_elements(stage, assets.path(), {}, 1.0f, surfaces_, {}))};
    vis::start_cine_scene(*view.resources.state, view.scene, stage);
    if (items) add_items(view.scene, cube_);
    return view;
  }
  std::vector<float> draw(View& view, std::span<const std::optional<render::models::MeshGpu>> models) {
    const gpu::Texture output = make_target(kElemW, kElemH);
    core::features::MusicFrame music;
    music.time_s = 3.0f;
    music.tempo_bpm = 120.0f;
    music.beat = 6.0f;
    music.bar = 1.5f;
    auto encoder = device_.create_command_encoder("test frame");
    const gpu::TextureView target = view_of(output);
    record_frame({view.resources, view.scene}, encoder, target, kElemW, kElemH, music, models);
    submit(encoder);
    return read_half(output);
  }
  render::models::MeshData cube_ = render::models::builtin_meshes().front().second;
};

TEST_F(ElementInstancesFrameTest, FieldsAndRunwayPiecesAreWrittenAndDrawn) {
  std::vector<std::optional<render::models::MeshGpu>> models(1);
  models[0].emplace();
  must(render::models::upload_mesh_buffers(device_, cube_, "cube", *models[0]));

  View bare = view_with(frame_scenes::lit_floor_stage(), false);
  const std::vector<float> without = draw(bare, models);
  View view = view_with(frame_scenes::lit_floor_stage(), true);
  const std::vector<float> with = draw(view, models);

  const vis::CineState& state = *view.resources.state;
  const std::size_t parts = cube_.parts.size();
  // 7 fields of 9 copies, the cable's 2 × 8 links and the plain piece, each mirrored.
  ASSERT_EQ(state.model_item_rows.size(), 9u);
  for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(state.model_item_rows[k].instances, 9u) << k;
  EXPECT_EQ(state.model_item_rows[7].instances, 32u);
  EXPECT_EQ(state.model_item_rows[8].instances, 2u);
  EXPECT_EQ(state.model_instances.size(), parts * (7 * 9 + 32 + 2));
  // The mirror copy of the plain piece stands across the lane.
  const auto& mirror = state.model_instances[state.model_item_rows[8].first + 1];
  EXPECT_FLOAT_EQ(mirror.m3[0], -2.0f);
  EXPECT_TRUE(std::ranges::all_of(with, [](float v) { return std::isfinite(v); }));
  EXPECT_NE(with, without) << "the copies drew";
}

}  // namespace
}  // namespace render_test
