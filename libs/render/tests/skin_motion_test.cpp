// The characters' clip choice, playback speed, cross-fade weights and
// workgroups, and a skinned character posed and skinned by the frame's
// skinning pass on lavapipe against the processor's skinning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "cine_fixture.hpp"
#include "render/detail/cine/skinning.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/models/skinned_model.hpp"
#include "render/detail/models/upload.hpp"

namespace render_test {
namespace {

namespace anim = render::anim;
namespace math = render::frame::math;
namespace cine = render::cine;

TEST(SkinMotion, ABeatLockedClipSpansItsBeatsAndOtherwisePlaysAtTheElementsSpeed) {
  struct Case {
    float tempo, length;
    bool locked;
    std::uint32_t beats;
    float speed;
  };
  // Four beats at 120 bpm last 2 s, so a 2 s clip plays at speed 1; at 90 bpm they last 2.67 s and
  // the speed falls to 2 / 2.67 = 0.75. With no tempo, no lock, no beats or no length there is
  // nothing to fit the clip to, and the 0.3 passed in comes back.
  const Case cases[] = {
      {120.0f, 2.0f, true, 4, 1.0f},  {90.0f, 2.0f, true, 4, 0.75f}, {0.0f, 2.0f, true, 4, 0.3f},
      {120.0f, 2.0f, false, 4, 0.3f}, {120.0f, 2.0f, true, 0, 0.3f}, {120.0f, 0.0f, true, 4, 0.3f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(anim::skin_clip_speed(c.tempo, c.length, c.locked, c.beats, 0.3f), c.speed)
        << c.tempo << " bpm, " << c.length << " s, " << c.beats << " beats";
  }
}

TEST(SkinMotion, CrossFadesAndWorkgroups) {
  // Two seconds into a window at 120 beats a minute are 4 beats of a blend of 8.
  EXPECT_FLOAT_EQ(anim::skin_fade_weight(2.0f * 120.0f / 60.0f, 8.0f), 0.5f);
  // The weight falls in a line from 1 at the window's start to 0 at the blend's end and is held
  // there: 9 beats of 8 would give -0.125 but must read 0. A zero blend must not divide by zero.
  EXPECT_FLOAT_EQ(anim::skin_fade_weight(0.0f, 8.0f), 1.0f);
  EXPECT_FLOAT_EQ(anim::skin_fade_weight(9.0f, 8.0f), 0.0f);
  EXPECT_FLOAT_EQ(anim::skin_fade_weight(1.0f, 0.0f), 0.0f) << "no blend";
  EXPECT_FLOAT_EQ(anim::skin_fade_weight(INFINITY, 8.0f), 0.0f);
  // The count is vertices divided by 64, rounded up, so one vertex past a full group needs a
  // second group and an empty mesh needs none.
  EXPECT_EQ(anim::skin_workgroups(65), 2u);
  EXPECT_EQ(anim::skin_workgroups(64), 1u);
  EXPECT_EQ(anim::skin_workgroups(0), 0u);
}

TEST(SkinMotion, TheClipIsTheMotionTheNamedClipOrTheCurrentDanceMove) {
  core::features::MusicFrame music;
  music.beat = 5.0f;
  music.bar = 1.25f;
  core::scene::Model element;
  element.clip = "walk";
  element.clip_beats = 8;
  auto choice = anim::skin_clip_choice(element, music);
  EXPECT_EQ(choice.name, "walk");
  EXPECT_TRUE(choice.locked);
  EXPECT_EQ(choice.beats, 8u);
  // The clip name is still set here, so this shows that a motion wins over a named clip; the moves
  // set next win over both.
  element.motion = "dance.gkan";
  EXPECT_EQ(anim::skin_clip_choice(element, music).name, "motion");
  element.moves = core::scene::Moves{{{"a.gkan", 4, 1.0f}, {"b.gkan", 2, 1.0f}}};
  choice = anim::skin_clip_choice(element, music);
  // The checks below dereference the move, so the test has to stop here if there is none. They
  // follow whichever index was chosen instead of fixing one.
  ASSERT_TRUE(choice.move.has_value());
  EXPECT_EQ(choice.name, anim::move_clip(*choice.move));
  EXPECT_EQ(choice.beats, element.moves->clips[*choice.move].beats);
  EXPECT_TRUE(choice.locked);
}

// A two-joint arm: the root at the origin, the second joint one unit up,
// with a clip "wave" turning the second joint a quarter turn about z over 2 s.
std::shared_ptr<anim::SkinData> arm() {
  auto skin = std::make_shared<anim::SkinData>();
  anim::Skeleton& s = skin->skeleton;
  s.names = {"root", "hand"};
  s.parents = {std::nullopt, 0};
  s.rest = {anim::NodeTransform{}, anim::NodeTransform{{}, {0, 1, 0}, {1, 1, 1}}};
  s.order = {0, 1};
  s.joints = {0, 1};
  // The hand rests at y = 1 and its inverse bind moves by -1, so both joint matrices are the
  // identity at rest and an unposed vertex stays where it was stored.
  s.inverse_binds = {math::kIdentity, math::compose({0, -1, 0}, {}, {1, 1, 1})};
  anim::Channel turn;
  turn.times = {0.0f, 2.0f};
  const math::Quat q = math::axis_angle({0, 0, 1}, 1.5707963f);
  // Quaternions are stored as x, y, z, w: the first key is no turn, the second the quarter turn.
  turn.values = {{0, 0, 0, 1}, {q.x, q.y, q.z, q.w}};
  turn.node = 1;
  turn.property = anim::Property::Rotation;
  s.clips.push_back({"wave", {turn}, 2.0f});
  // 65 vertices are one more than a workgroup of 64 holds, so the last vertex is skinned only if
  // the pass dispatches a second group.
  for (std::uint32_t k = 0; k < 65; ++k) {
    const float t = static_cast<float>(k) / 64.0f;
    // The hand's weight is 0 up to t = 0.25, 0.5 at t = 0.5 and 1 from t = 0.75, so the arm has
    // vertices on one joint and vertices blended between two. The pair sums to 1.
    const float w = std::clamp(2.0f * t - 0.5f, 0.0f, 1.0f);
    skin->verts.push_back({{0, 1, 0, 0}, {1 - w, w, 0, 0}, {0.1f * std::sin(7.0f * t), 2.0f * t, 0.05f}, {1, 0, 0}});
  }
  return skin;
}

class SkinMotionPass : public CineGpuTest {
 protected:
  render::models::MeshGpu mesh_of(std::shared_ptr<anim::SkinData> skin) {
    using enum gpu::BufferUsageBit;
    std::vector<render::models::Vertex> rest;
    for (const anim::SkinVert& v : skin->verts) rest.push_back({v.position, v.normal, {0.25f, 0.5f}});
    render::models::MeshGpu mesh;
    mesh.vertices = buffer_of(std::as_bytes(std::span(rest)), Storage | Vertex | CopySrc);
    mesh.skin_buffers = must(render::models::create_skin_buffers(device_, *skin, rest));
    // The move comes last because the skin is still read for the rest vertices and the skin
    // buffers above.
    mesh.skin = std::move(skin);
    return mesh;
  }
  std::vector<float> floats(const gpu::Buffer& buffer) {
    const auto bytes = read_buffer(buffer);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
  }
};

TEST_F(SkinMotionPass, ASkinnedCharacterIsPosedAndSkinnedAsOnTheProcessor) {
  // Mesh 0 stays empty and the arm sits at index 1, so a pass that ignored the slot's mesh index
  // would fail.
  std::vector<std::optional<render::models::MeshGpu>> meshes(2);
  meshes[1] = mesh_of(arm());
  core::scene::Model element;
  element.clip = "wave";
  element.clip_beats = 4;
  render::cine::prep::CineScene scene;
  scene.skin_slots = {{render::anim::kEmptySlotKind, true, 1, &element, 0}, {0, true, 1, &element, 4}};
  core::features::MusicFrame music;
  // The music fields agree with each other: 1.3 s at 120 bpm is 2.6 beats, or 0.65 of a four-beat
  // bar.
  music.time_s = 1.3f;
  music.tempo_bpm = 120.0f;
  music.beat = 2.6f;
  music.bar = 0.65f;
  anim::SkinStates states;
  auto encoder = device_.create_command_encoder();
  const auto posed = must(cine::encode_skinning(encoder, device_, queue_, set(), scene, meshes, music, states, std::nullopt));
  submit(encoder);
  ASSERT_EQ(states.posing.size(), 1u) << "the empty slot has no item";
  ASSERT_TRUE(states.instances.at(0).has_value()) << "made on first use";
  ASSERT_EQ(posed.size(), 1u);
  EXPECT_EQ(posed[0].item, 4u) << "the slot's model item";
  // The result points into the states' own buffers, so the states must outlive it.
  EXPECT_EQ(posed[0].vertices, &states.instances[0]->vertices);

  // The same pose on the processor from fresh states.
  const anim::SkinData& skin = *meshes[1]->skin;
  render::anim::Rig rig;
  anim::Player player;
  anim::Pose pose;
  render::anim::pose(rig, player, skin.skeleton, element, 0, 1.0f, music, {}, pose);
  std::vector<anim::Mat4> mats;
  skin.skeleton.joint_matrices(pose, mats);
  ASSERT_EQ(mats.size(), 2u);
  // This entry is the y part of the turned x axis, which is 0 at rest. Without the check, two rest
  // poses would agree below and prove nothing.
  EXPECT_GT(std::abs(mats[1].c[0][1]), 0.1f) << "the clip turns the hand";

  const std::vector<float> vb = floats(states.instances[0]->vertices);
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    const auto [p, n] = render::models::skin_vertex(skin.verts[k], mats);
    const float want[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
    // A vertex is 8 floats, position, normal and texture coordinates; the last two are not
    // compared.
    for (std::size_t f = 0; f < 6; ++f) ASSERT_NEAR(vb[8 * k + f], want[f], 1e-4f) << "vertex " << k << " float " << f;
  }
  const std::vector<float> prev = floats(states.instances[0]->prev);
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    // Previous positions take 4 floats a vertex, of which three are compared.
    for (std::size_t f = 0; f < 3; ++f)
      ASSERT_FLOAT_EQ(prev[4 * k + f], skin.verts[k].position[f]) << "the first previous position is the rest pose";
  }
  const std::vector<float> rest = floats(meshes[1]->vertices);
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    for (std::size_t f = 0; f < 3; ++f)
      ASSERT_FLOAT_EQ(rest[8 * k + f], skin.verts[k].position[f]) << "the shared mesh keeps its rest pose";
  }
}

TEST_F(SkinMotionPass, TwoSlotsShowingOneMeshEachKeepTheirOwnPose) {
  std::vector<std::optional<render::models::MeshGpu>> meshes(1);
  meshes[0] = mesh_of(arm());
  core::scene::Model still;
  core::scene::Model waving;
  waving.clip = "wave";
  render::cine::prep::CineScene scene;
  // Both slots name mesh 0, so a pose written to the mesh instead of the slot's own buffer would
  // show up in both.
  scene.skin_slots = {{0, true, 0, &still, 0}, {0, true, 0, &waving, 1}};
  core::features::MusicFrame music;
  music.time_s = 1.0f;
  anim::SkinStates states;
  auto encoder = device_.create_command_encoder();
  const auto posed = must(cine::encode_skinning(encoder, device_, queue_, set(), scene, meshes, music, states, std::nullopt));
  submit(encoder);
  ASSERT_EQ(posed.size(), 2u);
  ASSERT_NE(posed[0].vertices, posed[1].vertices) << "one buffer per slot";
  const std::vector<float> rest = floats(*posed[0].vertices);
  const std::vector<float> moved = floats(*posed[1].vertices);
  const anim::SkinData& skin = *meshes[0]->skin;
  float most = 0.0f;
  for (std::size_t k = 0; k < skin.verts.size(); ++k) {
    for (std::size_t f = 0; f < 3; ++f) {
      EXPECT_NEAR(rest[8 * k + f], skin.verts[k].position[f], 1e-5f) << "the slot without a clip stays at rest";
      most = std::max(most, std::abs(moved[8 * k + f] - skin.verts[k].position[f]));
    }
  }
  // The top vertex lies one unit above the hand; a turn of 45 degrees shifts it about 0.7
  // sideways, well over the limit.
  EXPECT_GT(most, 0.3f) << "the waving slot's hand is turned half way";

  // A second frame reuses the buffers.
  auto again = device_.create_command_encoder();
  // The same states go in again, which is what lets the pass find the buffers made for the first
  // frame.
  const auto second = must(cine::encode_skinning(again, device_, queue_, set(), scene, meshes, music, states, std::nullopt));
  submit(again);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].vertices, posed[0].vertices);
  EXPECT_EQ(second[1].vertices, posed[1].vertices);
}

TEST_F(SkinMotionPass, WithoutSkinnedCharactersNoPassIsRecorded) {
  std::vector<std::optional<render::models::MeshGpu>> meshes(1);
  core::scene::Model element;
  render::cine::prep::CineScene scene;
  // Mesh 0 is an empty entry, index 3 lies past the one-element list, and the third slot has its
  // flag off. None may be dereferenced or posed.
  scene.skin_slots = {{0, true, 0, &element, 0}, {0, true, 3, &element, 1}, {0, false, 0, &element, 2}};
  anim::SkinStates states;
  auto encoder = device_.create_command_encoder();
  const auto posed = must(cine::encode_skinning(encoder, device_, queue_, set(), scene, meshes, {}, states, std::nullopt));
  submit(encoder);
  EXPECT_TRUE(states.posing.empty());
  EXPECT_TRUE(posed.empty());
}

}  // namespace
}  // namespace render_test
