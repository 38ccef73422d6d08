// The element instances the way the stage meets them: a face wearing gear,
// mesh fields in every layout and a runway with a cable piece and mirrored
// pieces, set on the stage's renderer at 1920 x 1080 through its default
// services and drawn by its render step (lavapipe, validation on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "render/detail/cine/state.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

using namespace face_world;

constexpr std::uint32_t kStageW = 1920, kStageH = 1080;

class ElementInstancesStage : public RenderGpuTest {
 protected:
  test_support::TempDir dir;
};

sc::Scene stage() {
  sc::Model face = with_gear(head("head.glb"), "gear/gear.json");
  face.face->gear->active = "visor";
  std::vector<sc::Element> elements{face};
  for (std::size_t k = 0; k < 7; ++k) {
    sc::Field field;
    field.mesh = "quad.glb";
    field.layout = static_cast<sc::Layout>(k);
    field.count = 9;
    field.radius = 0.6f;
    field.size = 0.15f;
    field.transform.position = {-4.5f + 1.5f * static_cast<float>(k), 1.2f, -4.0f};
    elements.emplace_back(field);
  }
  core::runway::Runway runway;
  core::runway::Piece cable;
  cable.src = "quad.glb";
  cable.transform = {{1.5f, 0.2f, -6.0f}, {0, 0, 0}, 0.1f};
  cable.mirror = true;
  cable.cable = core::runway::Cable{.count = 2, .links = 8, .area = {2.0f, 1.0f, 4.0f}};
  core::runway::Piece plain;
  plain.src = "quad.glb";
  plain.transform = {{2.0f, 0.3f, -3.0f}, {0, 30, 0}, 0.4f};
  plain.mirror = true;
  runway.pieces = {cable, plain};
  elements.emplace_back(runway);
  return frame_scenes::lit_floor_stage(std::move(elements));
}

TEST_F(ElementInstancesStage, FieldsRunwayPiecesAndWornGearAreWrittenAndDrawnAtRealSize) {
  piece_files::write(dir.path() / "head.glb", "x");
  piece_files::write(dir.path() / "quad.glb", "x");
  piece_files::write(dir.path() / "gear/visor.gltf", piece_files::gltf({{"lens_l"}, {"lens_r"}}));
  piece_files::write(dir.path() / "gear/gear.json", R"([{"name": "visor", "file": "visor.gltf", "covers": "eyes"}])");
  render::RendererCore renderer =
      must(render::RendererCore::create(gpu(), kStageW, kStageH, {.cine_share = cine_share()}));
  renderer.services().models.load_meshes = read_quad;
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), stage(), dir.path(), 0.0f));
  EXPECT_EQ(test_support::captured_log(), "");
  ASSERT_TRUE(renderer.slot(renderer.shown()).shows_cinematic());

  core::features::MusicFrame music;
  music.time_s = 40.0f;
  music.tempo_bpm = 120.0f;
  music.beat = 80.0f;
  music.bar = 20.0f;
  const gpu::Texture target = make_target(kStageW, kStageH);
  must(renderer.render(gpu(), music, view_of(target)));

  const render::cine::CineState& state = *renderer.slot(renderer.shown()).cine->state;
  // The face, seven fields of nine, the cable's 2 × 8 links and the plain piece, both mirrored.
  const std::vector<std::uint32_t> want{1, 9, 9, 9, 9, 9, 9, 9, 32, 2};
  ASSERT_EQ(state.model_item_rows.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(state.model_item_rows[k].instances, want[k]) << k;
  // One quad part each, then the visor's two parts behind the face's row.
  EXPECT_EQ(state.model_instances.size(), 1u + 63u + 32u + 2u + 2u);
  EXPECT_EQ(state.model_item_rows[1].first, 3u);
  EXPECT_TRUE(std::ranges::all_of(read_half(target), [](float v) { return std::isfinite(v); }));
}

}  // namespace
}  // namespace render_test
