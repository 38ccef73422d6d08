// Facial elements and flyers the way the stage meets them: a face whose
// element pack holds floating parts, an eye and a chain, and a flyers
// element flying the same pack under the verb "on", set on the stage's
// renderer at 1920 x 1080 and drawn by its render step (lavapipe, validation on).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <span>
#include <vector>

#include "face_world.hpp"
#include "piece_files.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/state.hpp"
#include "render_gpu_fixture.hpp"
#include "test_support/log_lines.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

using namespace face_world;
namespace math = render::frame::math;

constexpr std::uint32_t kFacesW = 1920, kFacesH = 1080;

class FaceElementsStage : public RenderGpuTest {
 protected:
  test_support::TempDir dir;
};

bool drawn(const render::cine::world::GInst& row) { return row.m3 != render::cine::Vec4{}; }

TEST_F(FaceElementsStage, FloatingPartsEyesChainsAndFlyersArePlacedAndDrawnAtRealSize) {
  piece_files::write(dir.path() / "head.glb", "x");
  piece_files::write(dir.path() / "fx/orb.gltf", piece_files::gltf({{"orb0"}, {"orb1"}}));
  piece_files::write(dir.path() / "fx/eye.gltf", piece_files::gltf({{"iris"}}));
  piece_files::write(dir.path() / "fx/chain.gltf", piece_files::gltf({{"link_0"}, {"link_1"}}));
  piece_files::write(dir.path() / "fx/elements.json",
                     R"({"pieces": [{"name": "orb", "file": "orb.gltf", "kind": "fly"},)"
                     R"( {"name": "eye", "file": "eye.gltf", "kind": "eye"},)"
                     R"( {"name": "chain", "file": "chain.gltf", "kind": "chain", "pitch": 0.1}]})");
  core::elements::Elements look = elements({"fx/elements.json"});
  look.active = "all";
  look.chains.links = 4;  // two copies of the two links
  const sc::Scene scene = frame_scenes::lit_floor_stage({with_elements(head("head.glb"), look), flyers({"fx/elements.json"})});

  render::RendererCore renderer =
      must(render::RendererCore::create(gpu(), kFacesW, kFacesH, {.cine_share = cine_share()}));
  renderer.services().models.load_meshes = read_quad;
  test_support::capture_log();
  ASSERT_TRUE(renderer.set_scene(gpu(), scene, dir.path(), 0.0f));
  render::SceneSlot& slot = renderer.slot(renderer.shown());
  ASSERT_TRUE(slot.shows_cinematic());
  ASSERT_EQ(slot.cine_scene->element_rigs.size(), 1u);
  ASSERT_EQ(slot.cine_scene->flyers_rigs.size(), 1u);
  // The director's verb, which the frame hands to the flyers: three flyers from beat 0 on.
  ASSERT_TRUE(slot.cine_scene->forced.apply("flyers on 3", 0.0f));

  core::features::MusicFrame music;
  music.time_s = 40.0f;
  music.tempo_bpm = 120.0f;
  music.beat = 81.5f;
  music.bar = 20.375f;
  music.kick_strength[3] = 1.0f;
  const gpu::Texture target = make_target(kFacesW, kFacesH);
  must(renderer.render(gpu(), music, view_of(target)));
  EXPECT_EQ(test_support::captured_log(), "");

  const render::cine::CineState& state = *slot.cine->state;
  // The head's part, the face's orb (2), eye (1) and chain (2 × 2), then the flyers' 2 + 1 + 2.
  ASSERT_EQ(state.model_instances.size(), 1u + 7u + 5u);
  // Where the frame draws the pieces from, one entry per sub-mesh in row
  // order: the face's chain links once per copy, the flyers' chain whole.
  std::vector<std::uint32_t> firsts, counts;
  for (const render::cine::elements::PieceRows& piece : state.piece_rows) {
    firsts.push_back(piece.first);
    counts.push_back(piece.count);
  }
  EXPECT_EQ(firsts, (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 8, 9, 10, 11, 12}));
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{1, 1, 1, 2, 2, 1, 1, 1, 1, 1}));
  const auto rows = std::span(state.model_instances).subspan(1);
  const math::Vec3 eye = render::cine::prep::face_slot_pose(*slot.cine_scene, music.time_s, music.beat, 0.0f).eye;
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_TRUE(drawn(rows[k])) << k;
    EXPECT_EQ(std::floor(rows[k].prm[3]), 2.0f);
  }
  EXPECT_GE(std::count_if(rows.begin() + 3, rows.begin() + 7, drawn), 1);
  for (std::size_t k = 7; k < rows.size(); ++k) {
    ASSERT_TRUE(drawn(rows[k])) << k;
    const math::Vec3 at{rows[k].m3[0], rows[k].m3[1], rows[k].m3[2]};
    EXPECT_GT(math::length(at - eye), 2.0f) << "a flyer flies at a depth of several units, " << k;
  }
  EXPECT_TRUE(std::ranges::all_of(read_half(target), [](float v) { return std::isfinite(v); }));

  // The other verbs write their rows and draw as cleanly: "off" hides every
  // flyer, a burst from bar 19 flies two of them.
  using Verb = core::flyers::Override::Verb;
  for (const Verb verb : {Verb::Auto, Verb::Off, Verb::Burst}) {
    slot.cine_scene->forced.flyers = {verb, 2, 76.0f};
    must(renderer.render(gpu(), music, view_of(target)));
    // A full-HD frame takes lavapipe seconds under the sanitizers: longer
    // than the fixture's closing wait allows for a queue of them.
    must(gpu().device.wait(std::nullopt, std::chrono::minutes(2)));
    ASSERT_EQ(slot.cine_scene->flyers_verb.verb, verb);
    EXPECT_EQ(test_support::captured_log(), "");
    ASSERT_EQ(state.model_instances.size(), 13u);
    const auto flyers = std::span(state.model_instances).subspan(8);
    const auto shown = std::count_if(flyers.begin(), flyers.end(), drawn);
    if (verb == Verb::Off) {
      EXPECT_EQ(shown, 0);
    } else if (verb == Verb::Burst) {
      EXPECT_GE(shown, 2);
    }
  }
}

}  // namespace
}  // namespace render_test
