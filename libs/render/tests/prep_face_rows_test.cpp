// The rows of face models: the neutral values of a model without a face
// look, the visibility and hole keep under the face dim, the element glitch
// seed, the scene-wide wire level, the colour of the piece sides, the neck
// band, the eye row index, the light body by shot, and the head rig the
// processor copies from the row.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "core/camera.hpp"
#include "prep_faces.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/face_rows.hpp"
#include "render/detail/cine/prep/rig_point.hpp"

namespace {

namespace prep = render::cine::prep;
namespace math = render::frame::math;
using core::scene::FaceLook;
using prep::CineScene;
using prep::Vec3;
using prep_faces::expect_near;
using prep_faces::face_item;
using prep_music::music_at;
using render::cine::ElemU;
using render::cine::Vec4;

// A model item whose source carries no face look; tests set it beside face_item() to see what a
// row holds when no face fills it.
prep::ModelItem plain_item() {
  prep::ModelItem item;
  item.source = core::scene::Model{};
  return item;
}

// Every scene starts from the same seed and three colours, so the numbers expected below are
// fixed. Palette entry 1, {0.9, 0.1, 0.1}, is the one the first test finds in the face's row.
CineScene scene_of(std::vector<prep::ModelItem> items) {
  CineScene scene;
  scene.scene_seed = 42;
  scene.palette = {{0.2f, 0.4f, 0.6f}, {0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}};
  scene.model_items = std::move(items);
  return scene;
}

// Runs the whole preparation, not one row writer. The scene is taken by mutable reference because
// preparation stores results in it, such as the eye_pairs read further down. The default music is
// bar 0.5, that is beat 2.
std::vector<ElemU> prepared(CineScene& scene, const core::features::MusicFrame& music = music_at(1.0f, 0.5f)) {
  std::vector<ElemU> rows;
  prep::prep_cine_scene(scene, music, rows);
  return rows;
}

// Looks the row up through model_row_index, so a test names items and not row positions. The row
// is returned by value; that is why callers may pass the temporary vector of prepared() and bind
// the result to a reference.
ElemU model_row(const std::vector<ElemU>& rows, const CineScene& scene, std::size_t item) {
  return rows.at(prep::model_row_index(scene, item));
}

// Exact comparison without a tolerance: the matrix must be set to identity, not computed close to
// it. The first index is the column.
bool is_identity(const math::Mat4& m) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (m.c[c][r] != (c == r ? 1.0f : 0.0f)) return false;
  return true;
}

// Both kinds of model share one scene, so a neutral row is checked while a face is prepared next
// to it.
TEST(FaceRowsTest, AModelWithoutAFaceLookGetsTheNeutralValues) {
  CineScene scene = scene_of({face_item(), plain_item()});
  const std::vector<ElemU> rows = prepared(scene);
  const ElemU& plain = model_row(rows, scene, 1);
  EXPECT_EQ(plain.a[1], 0.0f);
  EXPECT_TRUE(is_identity(plain.m));
  EXPECT_EQ(plain.e[1], 1.0f);
  EXPECT_EQ(plain.dh, (Vec4{1.0f, 0.3f, 0.18f, 0.6f}));
  EXPECT_EQ(plain.dk, (Vec4{0.0f, 22.0f, 0.0f, 0.0f}));
  EXPECT_EQ(plain.dt, (Vec4{0.4f, 0.35f, 0.0f, 0.0f}));
  EXPECT_EQ(plain.dx, (Vec4{-1.0f, 1.0f, 0.0f, 0.1f}));
  EXPECT_EQ(plain.f, Vec4{});
  EXPECT_EQ(plain.h, Vec4{});
  const ElemU& face = model_row(rows, scene, 0);
  EXPECT_EQ(face.a[1], 1.0f);
  EXPECT_EQ(face.a[0], 8.0f);
  EXPECT_EQ(face.b, (Vec4{0.9f, 0.1f, 0.1f, 1.0f}));  // grid colour 1, skin 1
  EXPECT_EQ(face.dk[1], 22.0f);
}

// The shown share is 1 - face_dim: a dim of 0.25 leaves 0.75, and a dim of 1 leaves nothing.
TEST(FaceRowsTest, AFullFaceDimHidesTheFaceAndItsSkin) {
  CineScene scene = scene_of({face_item()});
  // Only the first entry spells out std::pair. The element type is deduced from it and the braced
  // entries convert to that type, so the first must stay explicit.
  for (const auto& [dim, shown] : {std::pair{0.0f, 1.0f}, {0.25f, 0.75f}, {1.0f, 0.0f}}) {
    scene.face_dim = dim;
    const ElemU& row = model_row(prepared(scene), scene, 0);
    EXPECT_FLOAT_EQ(row.e[2], shown) << dim;
    EXPECT_FLOAT_EQ(row.dk[2], shown) << dim;  // the face look's skin of 1 keeps everything else
  }
}

// The seed grows by 31 for each place in model_items, starting at 17: 17, 17 + 31 = 48, 17 + 62 =
// 79. The plain model in the middle counts as a place too.
TEST(FaceRowsTest, TheGlitchSeedFollowsTheModelIndex) {
  CineScene scene = scene_of({face_item(), plain_item(), face_item()});
  const std::vector<ElemU> rows = prepared(scene);
  EXPECT_EQ(model_row(rows, scene, 0).gx[1], 17.0f);
  EXPECT_EQ(model_row(rows, scene, 1).gx[1], 48.0f);
  EXPECT_EQ(model_row(rows, scene, 2).gx[1], 79.0f);
  // The glitch amount comes from an assigned channel while a plan runs.
  scene.effect_channels = prep::EffectChannels{};
  scene.effect_channels->channels[3].glitch = 0.7f;
  // Items 0 and 1 both name channel 3, but only item 0 has its flag set and takes the 0.7. Item 2
  // has the flag but names channel 60 and gets 0.
  scene.effect_channels->items = {{true, 3}, {false, 3}, {true, 60}};
  const std::vector<ElemU> planned = prepared(scene);
  EXPECT_FLOAT_EQ(model_row(planned, scene, 0).gx[0], 0.7f);
  EXPECT_EQ(model_row(planned, scene, 1).gx[0], 0.0f);
  EXPECT_EQ(model_row(planned, scene, 2).gx[0], 0.0f);
}

// The face pieces jump while the face effects' glitch channel runs, and at
// least as far as the glitch of the model's own effect channel.
TEST(FaceRowsTest, TheGlitchChannelAndTheModelsOwnChannelJumpThePieces) {
  // Both switches are on here, the director's and that of its channels; the second face of the
  // scene keeps the default look and has neither.
  FaceLook directed;
  directed.fx_director.enabled = true;
  directed.fx_director.channels.enabled = true;
  CineScene scene = scene_of({face_item(directed), face_item()});
  // Prepares the scene anew on every call, at beat 16, so a change made to the scene between two
  // calls shows in the next result.
  const auto glitch_of = [&](std::size_t item) {
    return model_row(prepared(scene, music_at(1.0f, 4.0f)), scene, item).dw[3];
  };
  EXPECT_EQ(glitch_of(0), 0.0f);
  EXPECT_EQ(glitch_of(1), 0.0f);

  // The forced amount is an upper bound here: the first face must jump, by no more than 0.6, and
  // the exact value at this beat is left open.
  scene.forced.force(core::fx_channels::Channel::Glitch, true, 0.6f, 0.0f);
  EXPECT_GT(glitch_of(0), 0.0f);
  EXPECT_LE(glitch_of(0), 0.6f);
  EXPECT_EQ(glitch_of(1), 0.0f) << "a face without effects does not glitch";

  // The model's own channel now asks for 0.9, above the 0.6 the forced channel can reach, so the
  // larger one wins. It also reaches the face without a director, which the forced channel left at
  // 0.
  scene.effect_channels = prep::EffectChannels{};
  scene.effect_channels->channels[3].glitch = 0.9f;
  scene.effect_channels->items = {{true, 3}, {true, 3}};
  EXPECT_FLOAT_EQ(glitch_of(0), 0.9f);
  EXPECT_FLOAT_EQ(glitch_of(1), 0.9f);
}

// The width 2 and dot size 4 return as the leading factors of the levels expected below.
FaceLook wired() {
  FaceLook face;
  face.wire = "cage.json";
  face.wire_width = 2.0f;
  face.wire_dots = 4.0f;
  return face;
}

// The directed face sits in the middle, so the leader must be found by its running effects and not
// by being first in the list.
TEST(FaceRowsTest, TheFirstFaceWithRunningEffectsSetsEveryWireLevel) {
  FaceLook directed = wired();
  directed.fx_director.enabled = true;
  directed.fx_director.channels.enabled = true;
  directed.fx_director.seed = 5;
  CineScene scene = scene_of({face_item(wired()), face_item(directed), face_item(wired())});
  // Together these scale each wire by 0.5 * (1 - 0.2) = 0.4: before the music a width of 2 becomes
  // 0.8 and a dot size of 4 becomes 1.6.
  scene.face_fx_gain = 0.5f;
  scene.glow_dim = 0.2f;

  // Before the music starts no effect runs: the level is the face fx gain.
  const std::vector<ElemU> quiet = prepared(scene, music_at(0.0f, -1.0f));
  for (std::size_t i : {0u, 2u}) {
    EXPECT_FLOAT_EQ(model_row(quiet, scene, i).h[1], 2.0f * 0.5f * 0.8f) << i;
    EXPECT_FLOAT_EQ(model_row(quiet, scene, i).h[2], 4.0f * 0.5f * 0.8f) << i;
  }
  // Find a phrase whose grid fades: the directed face's level then dims every wire.
  std::optional<float> dimmed;
  // Steps beat by beat through at most 512 bars and stops at the first beat where the leader's
  // grid level is clearly below 1. A level near 1 would not tell a dimmed wire from an undimmed
  // one.
  for (float beat = 0.0f; beat < 2048.0f && !dimmed; beat += 1.0f) {
    const auto lead = prep::leading_face(scene, beat);
    ASSERT_TRUE(lead) << beat;
    EXPECT_EQ(lead->item, 1u);
    if (lead->active.grid.grid < 0.99f) dimmed = beat;
  }
  // Ends the test when the search found nothing, before the optional is dereferenced.
  ASSERT_TRUE(dimmed);
  const float grid = prep::leading_face(scene, *dimmed)->active.grid.grid;
  // music_at takes bars, so the beat is divided by 4 to land on the beat the search found.
  const std::vector<ElemU> rows = prepared(scene, music_at(1.0f, *dimmed / 4.0f));
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_FLOAT_EQ(model_row(rows, scene, i).h[1], 2.0f * grid * 0.5f * 0.8f) << i;
}

TEST(FaceRowsTest, ThePieceSidesTakeThePaletteOfTheMoment) {
  CineScene scene = scene_of({face_item()});
  scene.palette = {{0.3f, 0.6f, 0.9f}};
  // With one colour the blend runs from that colour to itself, so the beat makes no difference.
  for (float beat : {0.0f, 1.0f, 3.3f, 17.0f})
    EXPECT_EQ(prep::side_colour_at(scene, beat), (Vec3{0.3f, 0.6f, 0.9f})) << beat;
  // An empty palette falls back to white instead of indexing into nothing.
  scene.palette.clear();
  EXPECT_EQ(prep::side_colour_at(scene, 5.0f), (Vec3{1.0f, 1.0f, 1.0f}));
  const ElemU& row = model_row(prepared(scene), scene, 0);
  EXPECT_EQ(row.dy[0], 1.0f);
  EXPECT_EQ(row.dy[2], 1.0f);

  // With two colours one step takes two beats and the cycle four: beat 1 is halfway, beat 2 the
  // second colour, beat 4 the first again. Beat -2 wraps to the place of beat 2.
  scene.palette = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  EXPECT_EQ(prep::side_colour_at(scene, 0.0f), (Vec3{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(prep::side_colour_at(scene, 1.0f), (Vec3{0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(prep::side_colour_at(scene, 2.0f), (Vec3{0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(prep::side_colour_at(scene, 4.0f), (Vec3{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(prep::side_colour_at(scene, -2.0f), (Vec3{0.0f, 1.0f, 0.0f}));
}

// Neck measures are given in model units and divided by the item's scale of 2. The pivot is also
// taken from the centre: (1 - 2) / 2 = -0.5 in y.
TEST(FaceRowsTest, TheNeckRigFromThePivotAndBands) {
  FaceLook face;
  face.neck_band = {0.1f, 0.1f};
  face.neck_side = {0.2f, 0.1f};
  face.neck_tilt = 0.3f;
  prep::ModelItem item = face_item(face);
  item.scale = 2.0f;
  item.centre = {1.0f, 2.0f, 3.0f};
  // Copied before the pivot is set, so the two items differ in nothing else.
  prep::ModelItem no_pivot = item;
  item.wire_pivot = std::array<float, 3>{1.0f, 1.0f, 3.0f};
  CineScene scene = scene_of({item, no_pivot});
  const std::vector<ElemU> rows = prepared(scene);
  const ElemU& row = model_row(rows, scene, 0);
  EXPECT_EQ(row.f, (Vec4{0.0f, -0.5f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(row.g[2], 0.05f);
  // Both band limits are 0.1, which would leave a width of 0. The upper limit is held at least
  // 0.0001 above the lower, 0.00005 after the scale.
  EXPECT_NEAR(row.g[3] - row.g[2], 0.0001f / 2.0f, 1e-7f);
  EXPECT_FLOAT_EQ(row.i[0], 0.1f);
  // The side limits come in reversed, 0.2 then 0.1; the upper one is raised to just above 0.2 by
  // the same rule.
  EXPECT_NEAR(row.i[1] - row.i[0], 0.0001f / 2.0f, 1e-7f);
  EXPECT_FLOAT_EQ(row.i[2], 0.3f);
  const ElemU& off = model_row(rows, scene, 1);
  EXPECT_EQ(off.f, Vec4{});
  EXPECT_EQ(off.g, Vec4{});
}

// Each pair of enabled eyes takes two rows behind the models, the tunnel and the floor. Disabled
// eyes take no row and no pair.
TEST(FaceRowsTest, EyeRowsFollowInTheOrderOfTheirModels) {
  prep::ModelItem eyed = face_item();
  eyed.eyes = core::eyes::EyesLook{};
  prep::ModelItem closed = eyed;
  closed.eyes->enabled = false;
  CineScene scene = scene_of({eyed, closed, plain_item(), eyed});
  scene.tunnel_items.resize(1);
  const std::vector<ElemU> rows = prepared(scene);
  ASSERT_EQ(scene.eye_pairs.size(), 2u);
  const float first = model_row(rows, scene, 0).l[3];
  EXPECT_EQ(first, static_cast<float>(prep::first_eye_row(scene, 0)));
  EXPECT_EQ(first, 4.0f + 1.0f + 1.0f);  // models, tunnel, floor
  // The next pair starts at 6 + 2 = 8: the disabled eyes of item 1 leave no gap.
  EXPECT_EQ(model_row(rows, scene, 3).l[3], first + 2.0f);
  EXPECT_EQ(model_row(rows, scene, 1).l[3], 0.0f);
  EXPECT_EQ(scene.eye_pairs[1].item, 3u);
  EXPECT_EQ(scene.eye_pairs[1].model_row, 3u);
}

// Three states meet a rig of two shots. The shot number runs on past the shot list and wraps over
// the states: bar 2.5 is shot 2 and takes state 2, bar 3.5 is shot 3 and takes state 3 mod 3 = 0.
TEST(FaceRowsTest, TheLightBodyFollowsTheShotAndTheSkinIsClamped) {
  prep::ModelItem item = plain_item();
  core::scene::BodyLook body;
  body.states = {core::scene::BodyState::Solid, core::scene::BodyState::Dots, core::scene::BodyState::Off};
  body.dot_size = 0.9f;
  item.body = body;
  core::scene::SkinLook skin;
  skin.roughness = 0.0f;
  skin.metal = 3.0f;
  skin.ao = "ao.png";
  skin.ao_strength = -1.0f;
  item.skin = skin;
  CineScene scene = scene_of({item});
  core::scene::Camera rig;
  rig.shots = std::vector<core::scene::Shot>(2);
  rig.shot_bars = 1.0f;
  scene.camera_rig = rig;
  // Shots of one bar: bar 0 is shot 0, bar 1 shot 1, bar 2 shot 2 (the list repeats).
  for (const auto& [bar, state] : {std::pair{0.5f, 0.0f}, {1.5f, 1.0f}, {2.5f, 2.0f}, {3.5f, 0.0f}}) {
    // The time stays at 1 s while the bar changes, so the state can only follow the musical
    // position.
    const ElemU& row = model_row(prepared(scene, music_at(1.0f, bar)), scene, 0);
    EXPECT_EQ(row.bd[1], state) << bar;
    EXPECT_EQ(row.bd[0], 1.0f);
    EXPECT_EQ(row.be[1], 0.5f);
  }
  const ElemU& row = model_row(prepared(scene), scene, 0);
  EXPECT_EQ(row.j[0], 0.02f);
  EXPECT_EQ(row.k, (Vec4{0.0f, 0.0f, 0.3f, 2.0f}));
}

// The placement is the identity, so tests can give points directly. The 0.3, 0.2, 0.1 and 0.05 set
// here return in the full-weight test as yaw, pitch, roll and push, the pitch with its sign
// turned.
ElemU rig_row() {
  ElemU row;
  row.m = math::placement({}, {}, 1.0f);
  row.f = {0.0f, 0.0f, 0.0f, 1.0f};
  row.g = {0.3f, 0.2f, 0.0f, 0.01f};
  row.i = {10.0f, 11.0f, 0.0f, 0.0f};
  row.n = {0.1f, 0.05f, 0.0f, 0.0f};
  return row;
}

// A value of 0.4 counts as off and the point returns unmoved, not moved by four tenths.
TEST(RigPointTest, TheRigOffLeavesThePoint) {
  ElemU row = rig_row();
  row.f[3] = 0.4f;
  expect_near(prep::rig_point(row, {}, 1.0f, {0.3f, 0.5f, 0.7f}, {0.0f, 5.0f, 0.0f}), {0.3f, 0.5f, 0.7f});
}

// The reference point alone decides the weight, and p is what gets moved. That is why p can lie at
// the height of the pivot and still turn fully.
TEST(RigPointTest, AFullWeightTurnsYawPitchRollAndPushes) {
  const ElemU row = rig_row();
  const Vec3 reference{0.0f, 5.0f, 0.0f};  // far up the neck: weight 1
  EXPECT_FLOAT_EQ(prep::rig_weight(row, reference), 1.0f);
  EXPECT_FLOAT_EQ(prep::rig_weight(row, {0.0f, -1.0f, 0.0f}), 0.0f);
  const Vec3 p{0.0f, 0.0f, 1.0f};
  // Yaw 0.3 about y, then pitch -0.2 about x, then roll 0.1 about z.
  Vec3 v{std::sin(0.3f), 0.0f, std::cos(0.3f)};
  // The right side is built from the old v before the assignment, so both new components use the
  // values from before the pitch. Swapping the turns would give another point.
  v = {v.x, v.y * std::cos(-0.2f) - v.z * std::sin(-0.2f), v.y * std::sin(-0.2f) + v.z * std::cos(-0.2f)};
  v = {v.x * std::cos(0.1f) - v.y * std::sin(0.1f), v.x * std::sin(0.1f) + v.y * std::cos(0.1f), v.z};
  // The push is added after the turns and so runs along the unturned z axis. The expected point is
  // about (0.275, 0.218, 0.986).
  expect_near(prep::rig_point(row, {}, 1.0f, p, reference), v + Vec3{0.0f, 0.0f, 0.05f});
}

// With the rig off only the change of units is left: the world point goes back through the
// placement, then to centre + 3 * normalised = (1.3, 1.6, 1.9). The placement's scale of 2 differs
// from the model scale of 3, so mixing them up would show.
TEST(RigPointTest, TheRowsPlacementIsUndoneAndModelUnitsComeBack) {
  ElemU row = rig_row();
  row.f[3] = 0.0f;
  row.m = math::placement({4.0f, 0.0f, -2.0f}, math::axis_angle({0.0f, 1.0f, 0.0f}, 0.5f), 2.0f);
  const Vec3 normalised{0.1f, 0.2f, 0.3f};
  const Vec3 world = math::transform_point(row.m, normalised);
  const Vec3 centre{1.0f, 1.0f, 1.0f};
  expect_near(prep::rig_point(row, centre, 3.0f, world, {}), centre + normalised * 3.0f);
}

}  // namespace
