// The eyes swarm in the cinematic frame: the crop draw's instance rows, its
// draws and materials, and a face with a swarm on the stage's renderer.
#include "render/detail/cine/frame_swarm.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "face_world.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/drive/face_scene.hpp"
#include "render/detail/cine/state.hpp"
#include "test_support/gltf_file.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace cine = render::cine;
namespace prep = render::cine::prep;
using cine::IndexedDraw;
using cine::SwarmDraws;
using cine::SwarmPartDraw;

render::models::Part part(float red, float metallic, float roughness) {
  render::models::Part p;
  p.material.base_color = {red, 0.5f, 0.25f, 1.0f};
  p.material.metallic = metallic;
  p.material.roughness = roughness;
  return p;
}

TEST(FrameSwarm, EveryPartDrawsItsPairsRowsInItsOwnMaterial) {
  // Three pairs whose copy rows start at 20, after 7 rows of other instances.
  cine::swarm::SwarmRows rows{.active = true, .model = 1, .pairs = 3, .first_eye_row = 23, .instance_base = 0,
                                 .first_copy_row = 20};
  const std::vector<render::models::Part> parts{part(0.9f, 0.1f, 0.7f), part(0.2f, 0.6f, 0.3f)};
  std::vector<render::cine::world::GInst> out(7);
  cine::append_swarm_instances(rows, parts, out);
  ASSERT_EQ(out.size(), 7u + 6u);
  EXPECT_EQ(rows.instance_base, 7u);
  for (std::size_t j = 0; j < 2; ++j) {
    for (std::size_t k = 0; k < 3; ++k) {
      const render::cine::world::GInst& row = out[7 + j * 3 + k];
      EXPECT_EQ(row.m0, (render::cine::Vec4{1, 0, 0, 0}));
      EXPECT_EQ(row.m3, (render::cine::Vec4{0, 0, 0, 1}));
      EXPECT_EQ(row.col[0], parts[j].material.base_color[0]);
      const auto& material = parts[j].material;
      EXPECT_EQ(row.prm, (render::cine::Vec4{20.0f + k, material.metallic, material.roughness, 0.0f}));
    }
  }

  // Part 1 of the swarm's item 1 is drawn by model draw 2, its part 0 by none;
  // the crop's third part has no instance rows and the second no indices.
  const std::vector<prep::ModelDraw> draws{{.mesh = 4, .part = 0, .item = 0}, {.mesh = 4, .part = 1, .item = 0},
                                           {.mesh = 5, .part = 1, .item = 1}};
  const std::vector<render::models::eyes_swarm::CropRange> ranges{{0, 30}, {30, 0}, {30, 9}};
  const std::optional<SwarmDraws> drawn = cine::swarm_draws(rows, ranges, 2, draws);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->parts, (std::vector<SwarmPartDraw>{{std::nullopt, IndexedDraw{30, 3, 0, 0, 7}}}));
  EXPECT_EQ(drawn->eyes_group, std::nullopt);
  EXPECT_EQ(drawn->first_eye_row, 23u);
  EXPECT_EQ(drawn->eye_instances, 6u);
  const std::vector<render::models::eyes_swarm::CropRange> both{{0, 30}, {30, 12}};
  EXPECT_EQ(cine::swarm_draws(rows, both, 2, draws)->parts[1], (SwarmPartDraw{2, IndexedDraw{12, 3, 30, 0, 10}}));

  rows.active = false;
  std::vector<render::cine::world::GInst> none;
  cine::append_swarm_instances(rows, parts, none);
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(cine::swarm_draws(rows, ranges, 2, draws));
}

}  // namespace

namespace render_test {
namespace {

// A face file whose one primitive lies between the eyes of `eyes_around`,
// in the frame the quad reader loads it in (centre (0, 1, 0), radius 0.5).
std::string face_file() {
  test_support::gltf::Document doc;
  const std::vector<float> positions{0, 0.9375f, 0, 0, 1.0625f, 0, 0, 1, 0.1875f, 0.1f, 0.9375f, 0, 0.1f, 1.0625f, 0};
  const std::vector<std::uint32_t> indices{0, 1, 2, 3, 4, 2};
  const int position = doc.floats(positions, "VEC3");
  const int index = doc.indices(indices);
  return doc.gltf(fmt::format(R"("scene": 0, "scenes": [{{"nodes": [0]}}], "nodes": [{{"mesh": 0}}],)"
                              R"( "meshes": [{{"primitives": [{{"attributes": {{"POSITION": {}}}, "indices": {}}}]}}])",
                              position, index));
}

core::eyes::EyesLook eyes_around() {
  core::eyes::EyesLook eyes;
  eyes.blink = false;
  eyes.radius = 0.25f;
  eyes.proud = 0.0f;
  eyes.cornea = 0.0f;
  eyes.left.iris = {-0.125f, 1.0f, 0.25f};
  eyes.right.iris = {0.125f, 1.0f, 0.25f};
  eyes.left.iris_radius = eyes.right.iris_radius = 0.05f;
  return eyes;
}

// The middle of the first run of the swarm's own eyes channel.
std::optional<float> swarm_beat(const render::cine::prep::CineScene& scene) {
  for (float beat = 0.0f; beat < 4000.0f; beat += 4.0f) {
    const auto eyes = render::cine::drive::eyes_channel(scene, std::nullopt, beat);
    if (!eyes || !(eyes->level > 0.5f)) continue;
    const float middle = 2.0f * static_cast<float>(eyes->start + eyes->end);
    const auto there = render::cine::drive::eyes_channel(scene, std::nullopt, middle);
    if (there && there->level > 0.5f) return middle;
  }
  return std::nullopt;
}

class FrameSwarmStage : public RenderGpuTest {};

// The way the stage meets it: a face with its eye swarm on its own schedule,
// set on the stage's renderer and drawn at 1920 x 1080 inside a run of its
// eyes channel: the swarm's copy and eye rows join the element table, one
// instance row per pair joins the model instances, and the frame draws
// them without a validation message.
TEST_F(FrameSwarmStage, AFacesSwarmIsDrawnInsideARunOfItsEyes) {
  constexpr std::uint32_t kW = 1920, kH = 1080;
  test_support::TempDir dir;
  test_support::gltf::write(dir.path() / "head.gltf", face_file());
  core::scene::Model face = face_world::head("head.gltf");
  face.face->eyes = eyes_around();
  face.face->swarm = core::eyes::EyeSwarm{.pairs = 3, .seed = 7};
  face.face->swarm->schedule = core::fx_channels::ChannelKeys{};
  render::RendererCore renderer = must(render::RendererCore::create(gpu(), kW, kH, {.cine_share = cine_share()}));
  renderer.services().models.load_meshes = face_world::read_quad;
  must(renderer.set_scene(gpu(), frame_scenes::lit_floor_stage({face}), dir.path(), 0.0f));
  render::SceneSlot& slot = renderer.slot(renderer.shown());
  ASSERT_TRUE(slot.cine && slot.cine->state->visuals.swarm.crop) << "the face's crop mesh";
  const std::optional<float> beat = swarm_beat(*slot.cine_scene);
  ASSERT_TRUE(beat) << "the schedule runs the eyes";

  const gpu::Texture target = make_target(kW, kH);
  core::features::MusicFrame music = prep_music::music_at(*beat * 0.5f, *beat / 4.0f);
  music.tempo_bpm = 120.0f;
  must(renderer.render(gpu(), music, view_of(target)));
  const render::cine::CineState& state = *slot.cine->state;
  const render::cine::swarm::SwarmRows& rows = state.swarm;
  ASSERT_TRUE(rows.active);
  EXPECT_EQ(rows.pairs, 3u);
  EXPECT_EQ(rows.first_eye_row, rows.first_copy_row + 3);
  EXPECT_EQ(state.elems.size(), rows.first_copy_row + 9u) << "three copy rows, then six eye rows";
  ASSERT_EQ(state.model_instances.size(), rows.instance_base + 3u) << "one part, three pairs";
  for (std::uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(state.model_instances[rows.instance_base + k].prm[0], static_cast<float>(rows.first_copy_row + k));
  }
  EXPECT_TRUE(std::ranges::all_of(read_half(target), [](float v) { return std::isfinite(v); }));
}

}  // namespace
}  // namespace render_test
