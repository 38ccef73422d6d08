// The frame uniform of a prepared scene: lens, shutter, jitter and history;
// sky, runway skies, floor; focus following; lights, envelopes and the
// shadow owner.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "core/fx_palette.hpp"
#include "core/rig.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/drive/world_override.hpp"
#include "render/detail/cine/prep/frame_parts.hpp"
#include "render/detail/cine/prep/frame_uniform.hpp"
#include "render/detail/cine/prep/scene_palette.hpp"

namespace {

namespace prep = render::cine::prep;
using core::features::MusicFrame;
using prep::CineScene;
using prep_music::music_at;
using render::frame::math::Mat4;
using render::cine::FrameU;
using render::cine::Vec4;

// A 16:9 target. The tests repeat the size as plain numbers in the aspect and resolution checks,
// so both places change together.
constexpr std::uint32_t kW = 320;
constexpr std::uint32_t kH = 180;

// Compares exactly: it holds when one matrix was copied from the other or both came from the same
// computation, not when they are merely close.
bool same(const Mat4& a, const Mat4& b) { return a.c == b.c; }

// The base scene has a default camera without shots or lens, and no lights. Colour 1, {0.4, 0.5,
// 0.6}, and the light level of 1 are factors in the light colours expected below.
CineScene orbit_scene() {
  CineScene scene;
  scene.scene_seed = 3;
  scene.palette = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}};
  scene.camera_rig = core::scene::Camera{};
  scene.light_level = 1.0f;
  return scene;
}

// The defaults mean no jitter and no history. The scene is mutable because a frame writes the
// light envelopes and the focus memory back into it.
prep::FramePrep frame_of(CineScene& scene, const MusicFrame& music, bool taa = false,
                         const std::optional<Mat4>& previous = std::nullopt) {
  return prep::prep_camera_and_lights(scene, music, kW, kH, 1, previous, taa);
}

// Tangent of half a field of view given in degrees: 60 gives tan(30°), about 0.577.
float half_tan(float fov_deg) { return std::tan(0.5f * fov_deg * std::numbers::pi_v<float> / 180.0f); }

// One scene is taken through three states in order: no lens, a lens that only changes the angle,
// and a lens that also moves the eye. Each step is compared with the one before.
TEST(FrameUniformTest, TheLensSetsTheFieldOfViewAndKeepsTheFraming) {
  CineScene scene = orbit_scene();
  const MusicFrame music = music_at(1.0f);
  const FrameU bare = frame_of(scene, music).frame;
  EXPECT_NEAR(bare.cam[2], half_tan(60.0f), 1e-6f);  // the pose's field of view as is
  EXPECT_EQ(bare.cam[0], 0.1f);
  EXPECT_EQ(bare.cam[1], 600.0f);
  EXPECT_NEAR(bare.cam[3], 320.0f / 180.0f, 1e-6f);

  core::scene::Lens lens;
  lens.mm = 85.0f;
  // Without keep_framing the angle changes and the eye must stay exactly where it was.
  lens.keep_framing = false;
  scene.camera_rig->lens = lens;
  const FrameU loose = frame_of(scene, music).frame;
  const float lens_fov = lens.fov(320.0f / 180.0f);
  EXPECT_NEAR(loose.cam[2], half_tan(lens_fov), 1e-6f);
  EXPECT_EQ(loose.eye, bare.eye);

  scene.camera_rig->lens->keep_framing = true;
  const FrameU kept = frame_of(scene, music).frame;
  EXPECT_EQ(kept.cam[2], loose.cam[2]);
  // The eye moves back along the line to the target by the ratio of the tangents.
  const core::rig::CameraPose pose = core::rig::pose(*scene.camera_rig, scene.scene_seed, 1.0f, 0.0f);
  // What the frame spans at the target is the distance times the tangent. Multiplying the distance
  // by the old tangent over the new one keeps that product, so the subject keeps its size.
  const float k = half_tan(60.0f) / half_tan(lens_fov);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(kept.eye[i], pose.target[i] + (bare.eye[i] - pose.target[i]) * k, 1e-4f) << i;
}

// While the orbit moves, the shutter's camera differs from the frame's. On the first beat of a new
// shot it must be the frame's own, or the blur would smear across the jump from one shot to the
// other.
TEST(FrameUniformTest, TheShutterCameraStopsAtACut) {
  CineScene scene = orbit_scene();
  MusicFrame music = music_at(2.0f, 1.0f);  // beat 4, a moving orbit
  // At 120 bpm four beats last 2 s, which matches the time and the bar given above.
  music.tempo_bpm = 120.0f;
  const FrameU moving = frame_of(scene, music).frame;
  EXPECT_FALSE(same(moving.shut_vp, moving.vp_nj));

  // Two shots of one bar each, a quarter turn apart, so beat 4 is the very start of the second.
  core::scene::Shot a;
  a.bars = 1.0f;
  core::scene::Shot b = a;
  b.yaw = 90.0f;
  scene.camera_rig->shots = {a, b};
  const FrameU cut = frame_of(scene, music).frame;  // shot 1 starts at beat 4
  EXPECT_TRUE(same(cut.shut_vp, cut.vp_nj));
}

TEST(FrameUniformTest, JitterAndHistory) {
  CineScene scene = orbit_scene();
  const MusicFrame start = music_at(0.0f);
  const prep::FramePrep off = frame_of(scene, start);
  EXPECT_TRUE(same(off.frame.vp, off.frame.vp_nj));
  EXPECT_EQ(off.frame.jit, (Vec4{0.0f, 0.0f, 0.0f, 0.0f}));
  // The matrix handed back for the next frame's history is the one without jitter.
  EXPECT_TRUE(same(off.vp_nj, off.frame.vp_nj));
  // No previous matrix: the history is this frame's, flagged as none.
  EXPECT_TRUE(same(off.frame.prev_vp, off.frame.vp_nj));
  EXPECT_EQ(off.frame.pc[3], 0.0f);
  EXPECT_EQ(off.frame.pb[3], 0.0f);

  const FrameU on = frame_of(scene, start, true).frame;
  // In the first frame only the second component is offset, by -1 / 540 or about -0.00185. That is
  // enough to make vp differ from vp_nj.
  EXPECT_NEAR(on.jit[0], 0.0f, 1e-9f);
  EXPECT_NEAR(on.jit[1], -1.0f / (3.0f * kH), 1e-7f);
  EXPECT_EQ(on.pb[3], 1.0f);
  EXPECT_FALSE(same(on.vp, on.vp_nj));
  // The jitter repeats every 16 frames; a negative time counts as frame 0.
  const struct {
    // The frame number is the time times 60, rounded down; the extra millisecond keeps 16 / 60 off
    // the edge between two frames. Frame 16 wraps to the jitter of frame 0. At -1 s the reported
    // number stays -60, but the jitter is that of frame 0, where wrapping -60 by 16 would pick
    // frame 4.
    float time;
    float frame_index;
  } repeats[] = {{16.0f / 60.0f + 0.001f, 16.0f}, {-1.0f, -60.0f}};
  for (const auto& r : repeats) {
    const FrameU again = frame_of(scene, music_at(r.time), true).frame;
    EXPECT_NEAR(again.jit[0], on.jit[0], 1e-9f) << r.time;
    EXPECT_NEAR(again.jit[1], on.jit[1], 1e-9f) << r.time;
    EXPECT_EQ(again.jit[2], r.frame_index) << r.time;
  }
  // The next frame has another offset, so the repeats above are not just one constant jitter.
  EXPECT_NE(frame_of(scene, music_at(1.0f / 60.0f + 0.001f), true).frame.jit[0], on.jit[0]);

  // Taken at 5 s, so the history cannot be mistaken for this frame's own matrix at 0 s.
  const Mat4 previous = frame_of(scene, music_at(5.0f)).vp_nj;
  const FrameU with = frame_of(scene, start, false, previous).frame;
  EXPECT_TRUE(same(with.prev_vp, previous));
  EXPECT_EQ(with.pc[3], 1.0f);
}

// The jitter is on, which makes vp and vp_nj differ; the inverse has to belong to vp.
TEST(FrameUniformTest, TheInverseMatchesTheJitteredMatrix) {
  CineScene scene = orbit_scene();
  const FrameU f = frame_of(scene, music_at(0.7f), true).frame;
  const Mat4 product = f.inv_vp * f.vp;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(product.c[col][row], col == row ? 1.0f : 0.0f, 1e-4f);
}

TEST(FrameUniformTest, MusicAndBarPhase) {
  CineScene scene = orbit_scene();
  // Bar -0.25 is one beat before the music. Its phase is passed on as it is and not wrapped to
  // 0.75.
  MusicFrame music = music_at(1.0f, -0.25f);
  music.kick = 0.9f;
  music.beat_level = 0.4f;
  const FrameU f = frame_of(scene, music).frame;
  EXPECT_EQ(f.au, (Vec4{0.9f, 0.0f, 1.0f, 0.0f}));
  EXPECT_EQ(f.au2[2], 0.4f);
  EXPECT_EQ(f.au2[3], -0.25f);  // negative before the music
  EXPECT_EQ(f.eye[3], 1.0f);
  EXPECT_EQ(f.res, (Vec4{320.0f, 180.0f, 1.0f / 320.0f, 1.0f / 180.0f}));
}

TEST(FrameUniformTest, SkyAndFloorWithoutTheirRecords) {
  CineScene scene = orbit_scene();
  // With the palette emptied as well, no colour source is left and each colour must come from the
  // white fallback.
  scene.palette.clear();
  const FrameU f = frame_of(scene, music_at(0.0f)).frame;
  const Vec4 white{1.0f, 1.0f, 1.0f, 0.0f};
  EXPECT_EQ(f.sky1, white);
  EXPECT_EQ(f.sky2, white);
  EXPECT_EQ((Vec4{f.bg[0], f.bg[1], f.bg[2], 0.0f}), white);
  EXPECT_EQ(f.sky, (Vec4{0.0f, 0.6f, 1.0f, 0.0f}));
  EXPECT_EQ(f.flr, (Vec4{-10000.0f, 1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(f.fog, (Vec4{}));
  // The fog colour follows the background colour, so without a fog record the two agree.
  EXPECT_EQ(f.fogc, (Vec4{f.bg[0], f.bg[1], f.bg[2], 0.0f}));
  EXPECT_EQ(f.fog2[3], 0.0f);
  EXPECT_EQ(f.flr2[3], 0.0f);
}

// A change of sky fades the old one out during the first half of the blend and the new one in
// during the second half, so the two never mix.
TEST(FrameUniformTest, RunwaySkiesDipThroughBlack) {
  core::runway::Runway runway;
  runway.skies = {core::runway::SkyPreset::Black, core::runway::SkyPreset::Stars};
  runway.sky_intensity = 0.8f;
  // Without a rotation the beat does not matter. The black sky reports an intensity of 0 even
  // though the runway asks for 0.8.
  EXPECT_EQ(prep::runway_sky(runway, 0, 0, 10.0f), (std::array{5.0f, 0.0f}));  // rotation off: the first entry

  // One bar per set and a fade of one beat: the change at beat 4 runs until beat 5.
  runway.palettes = core::fx_channels::Palettes{.enabled = true, .bars = {1}, .fade_beats = 1.0f,
                                                .sets = {{"#000000"}, {"#ffffff"}}, .prism = {}};
  // A scene seed whose fade at beat 4 runs from set 0 (black) to set 1.
  std::uint64_t seed = 0;
  // The rotation key depends on the scene seed, so the set a fade starts from does too. The search
  // settles on a seed that starts from set 0.
  while (core::fx_channels::palette_at(runway.palettes, prep::rotation_key(prep::kRunwayPaletteSalt, seed), 4.0f)->from != 0)
    ++seed;
  // Uses the salt and seed that runway_sky is given, so both read the same fade.
  const auto blend_at = [&](float beat) {
    return core::fx_channels::palette_at(runway.palettes, prep::rotation_key(prep::kRunwayPaletteSalt, seed), beat)->blend;
  };
  // Beats where the fade's blend is 0.25 and 0.75 (smoothstep 0.326 and 0.674).
  const float early = 4.0f + 0.32635182f;
  const float late = 4.0f + 0.67364818f;
  // Checks the fade curve first: if its shape changed, the two beats would no longer lie in the
  // halves the sky checks rely on.
  ASSERT_NEAR(blend_at(early), 0.25f, 1e-4f);
  ASSERT_NEAR(blend_at(late), 0.75f, 1e-4f);
  const auto dark = prep::runway_sky(runway, seed, 0, early);
  EXPECT_EQ(dark[0], 5.0f);
  EXPECT_NEAR(dark[1], 0.0f, 1e-6f);
  const auto stars = prep::runway_sky(runway, seed, 0, late);
  // Past the middle the second sky shows, at 0.8 * (2 * 0.75 - 1) = 0.4.
  EXPECT_EQ(stars[0], 4.0f);
  EXPECT_NEAR(stars[1], 0.4f, 1e-4f);
}

// The light points from {2, 8, 3} at the origin, the direction the sun box is built from below.
// Colour 1 and intensity 2 give a green of 0.5 * 2 = 1 before looks and audio.
core::visuals::Light light_of(core::visuals::LightKind kind, bool shadow) {
  core::visuals::Light l;
  l.kind = kind;
  l.position = {2.0f, 8.0f, 3.0f};
  l.target = {0.0f, 0.0f, 0.0f};
  l.color = 1;
  l.intensity = 2.0f;
  l.shadow = shadow;
  return l;
}

// The point light casts no shadow, so the sun, second in order, is the first that does and owns
// the map. The spot asks for one as well and goes without.
TEST(FrameUniformTest, OnlyTheFirstShadowLightOwnsTheMap) {
  CineScene scene = orbit_scene();
  using core::visuals::LightKind;
  scene.set_lights({light_of(LightKind::Point, false), light_of(LightKind::Sun, true), light_of(LightKind::Spot, true)});
  // The order may name lights that do not exist: 7 is skipped, so the count is 3 and not 4.
  scene.light_order = {0, 1, 2, 7};  // 7 is no light of the table
  const FrameU f = frame_of(scene, music_at(0.0f)).frame;
  EXPECT_EQ(f.cnt[0], 3.0f);
  EXPECT_EQ(f.lights[0].ex[0], 0.0f);
  EXPECT_EQ(f.lights[1].ex[0], 1.0f);
  EXPECT_EQ(f.lights[2].ex[0], 0.0f);
  EXPECT_EQ(f.lights[1].pos[3], 2.0f);  // sun
  EXPECT_EQ(f.lights[2].pos[3], 0.0f);  // spot
  // Without a model to fit it around, the sun's map is the 40-unit box
  // around the camera's target.
  const core::rig::CameraPose pose = core::rig::pose(*scene.camera_rig, scene.scene_seed, 0.0f, 0.0f);
  // Target minus position, {0 - 2, 0 - 8, 0 - 3}, scaled to length 1.
  const render::frame::math::Vec3 dir = render::frame::math::normalize_or({-2.0f, -8.0f, -3.0f}, {});
  EXPECT_TRUE(same(f.shadow_vp, prep::sun_box(dir, render::frame::math::vec3(pose.target), 40.0f)));
  // The light colour: palette colour 1 × intensity × light level.
  EXPECT_NEAR(f.lights[0].col[1], 0.5f * 2.0f, 1e-6f);

  // With only the shadowless point light left, nobody owns the map and its matrix stays at the
  // default.
  scene.light_order = {0};
  EXPECT_TRUE(same(frame_of(scene, music_at(0.0f)).frame.shadow_vp, Mat4{}));
}

// The shot the camera plays grades the frame: its exposure scales the
// scene's and its look picks each light's multiplier. A world's preset shot
// (the frame's world cut) counts as the camera's shot over the rig's own
// list, and the director's forced shot over both.
TEST(FrameUniformTest, TheCamerasShotGivesTheExposureAndTheLightLook) {
  // Builds shots that differ only in look and exposure, so a difference between cases comes from
  // these two or from which shot wins.
  const auto shot_with = [](std::uint32_t look, float exposure) {
    core::scene::Shot shot;
    shot.distance = 6.0f;
    shot.bars = 4.0f;
    shot.look = look;
    shot.exposure = exposure;
    return shot;
  };
  // The light's looks are {1, 2, 0.5}, so look 0 gives 1, look 1 gives 2 and look 2 gives 0.5.
  // Look 4 wraps over the three entries to 4 mod 3 = 1 and gives 2.
  struct Case {
    const char* name;
    bool rig_shot;
    std::optional<core::scene::Shot> world;
    std::optional<core::scene::Shot> forced;
    float exposure;  // times the scene's
    float look;      // the light's multiplier
  } const cases[] = {
      {"the free camera", false, std::nullopt, std::nullopt, 1.0f, 1.0f},
      {"the rig's shot", true, std::nullopt, std::nullopt, 2.0f, 2.0f},
      {"a world's shot over the rig's", true, shot_with(2, 0.5f), std::nullopt, 0.5f, 0.5f},
      {"a world's shot with no rig shots", false, shot_with(2, 0.5f), std::nullopt, 0.5f, 0.5f},
      {"a world's shot whose look wraps", false, shot_with(4, 1.0f), std::nullopt, 1.0f, 2.0f},
      {"a negative exposure is dark", false, shot_with(0, -1.0f), std::nullopt, 0.0f, 1.0f},
      {"the forced shot over the world's", true, shot_with(2, 0.5f), shot_with(0, 3.0f), 3.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case builds its own scene, so no world or forced shot carries over to the next.
    CineScene scene = orbit_scene();
    scene.post.exposure = 1.5f;
    if (c.rig_shot) scene.camera_rig->shots = {shot_with(1, 2.0f)};
    // The world's shot starts at beat 4 and lasts four bars, so it is still playing at beat 6,
    // where the frame is taken.
    if (c.world)
      scene.world_override = render::cine::drive::override_of(
          render::cine::drive::WorldCut{.has_pose = true, .pose = *c.world, .lens = 50.0f, .start_beat = 4.0f});
    if (c.forced) scene.forced_shot = prep::ForcedShot{*c.forced, 0.0f, 1};
    core::visuals::Light light = light_of(core::visuals::LightKind::Point, false);
    light.looks = {1.0f, 2.0f, 0.5f};
    scene.set_lights({light});
    scene.light_order = {0};
    const FrameU f = frame_of(scene, music_at(3.0f, 1.5f)).frame;  // beat 6
    // The rig's shot gives 1.5 * 2 = 3. An exposure of -1 counts as 0 and not as a negative
    // brightness.
    EXPECT_FLOAT_EQ(f.pb[0], 1.5f * c.exposure);
    EXPECT_NEAR(f.lights[0].col[1], 0.5f * 2.0f * c.look, 1e-6f) << "palette colour 1 x intensity x look";
  }
}

TEST(FrameUniformTest, AnAudioLightFollowsItsEnvelopeAndSnapsAfterAQuarterSecond) {
  CineScene scene = orbit_scene();
  core::visuals::Light light = light_of(core::visuals::LightKind::Point, false);
  light.audio = core::visuals::LightAudio{};
  light.audio->floor = 0.0f;
  scene.set_lights({light});
  scene.light_order = {0};
  MusicFrame music = music_at(2.0f);
  music.bass = 1.0f;
  // The expected level comes from the light's own band function. It must be above 0, or the
  // smoothed and the full value would both be 0 and the comparison would say nothing.
  const float level = light.audio->band_level(music);
  ASSERT_GT(level, 0.0f);
  const struct {
    float age;
    bool snaps;
  } cases[] = {{0.1f, false}, {0.3f, true}};
  for (const auto& c : cases) {
    // Written before each frame, because the frame replaces it: a stored level of 0 that is c.age
    // seconds old. After 0.1 s the light is still rising; after 0.3 s the memory is too old and
    // the light jumps to its full level.
    scene.light_envelopes[0] = {0.0f, 2.0f - c.age};
    const float red = frame_of(scene, music).frame.lights[0].col[0];
    // Red of palette colour 1 times the intensity, the band level and the light's gain.
    const float full = 0.4f * 2.0f * level * light.audio->gain;
    if (c.snaps)
      EXPECT_NEAR(red, full, 1e-5f) << c.age;
    else
      EXPECT_LT(red, full * 0.99f) << c.age;
    EXPECT_EQ(scene.light_envelopes[0].time, 2.0f);
  }
}

// The camera tracks the face with a smoothing time of 0.25 s, but no anchor is set. Each test adds
// one when it wants tracking to begin.
CineScene face_scene() {
  CineScene scene = orbit_scene();
  core::scene::Model model;
  model.face = core::scene::FaceLook{};
  prep::ModelItem item;
  item.source = model;
  scene.model_items = {item};
  scene.camera_rig->focus_track = "face";
  scene.camera_rig->focus_smooth = 0.25f;
  return scene;
}

TEST(FrameUniformTest, TheFocusFollowsTheFaceSmoothly) {
  CineScene scene = face_scene();
  scene.camera_rig->focus = 7.0f;
  EXPECT_EQ(frame_of(scene, music_at(1.0f)).frame.pc[2], 7.0f);  // no anchor: the camera's focus
  // A frame that cannot track leaves the memory empty, so the camera's 7 is not smoothed into the
  // first tracked distance.
  EXPECT_FALSE(scene.focus_memory.distance);

  scene.face_anchors = {prep::FaceAnchor{{0.0f, 1.0f, 0.0f}, 1.0f}};
  // With an empty memory the first tracked frame takes the full distance at once, which makes it
  // the goal for the cases below.
  const float tracked = frame_of(scene, music_at(1.0f)).frame.pc[2];
  EXPECT_NE(tracked, 7.0f);
  const struct {
    float age;
    // The share of the way from the remembered 20 to the tracked distance. After 0.2 s it is 1 -
    // exp(-0.8), about 0.55. A memory 0.6 s old, or one from the future after a seek back, is
    // dropped and the full distance is used.
    float share;
  } cases[] = {{0.2f, 1.0f - std::exp(-0.2f / 0.25f)}, {0.6f, 1.0f}, {-0.1f, 1.0f}};
  for (const auto& c : cases) {
    scene.focus_memory = {20.0f, 1.0f - c.age};
    EXPECT_NEAR(frame_of(scene, music_at(1.0f)).frame.pc[2], 20.0f + (tracked - 20.0f) * c.share, 1e-4f) << c.age;
    EXPECT_EQ(scene.focus_memory.time, 1.0f);
  }
}

// A face with a neck pivot below its anchor: the tracked point turns with
// the head, and while the face's grid program runs a kick nods it down.
TEST(FrameUniformTest, TheKickNodTurnsTheTrackedFaceDownByAtMost3Point5Degrees) {
  // The anchor lies 1 above the pivot, so turning the head about the pivot moves the tracked point
  // and with it the focus distance.
  CineScene scene = face_scene();
  scene.face_anchors = {prep::FaceAnchor{{0.0f, 1.0f, 0.0f}, 1.0f}};
  scene.model_items[0].wire_pivot = std::array<float, 3>{0.0f, 0.0f, 0.0f};
  scene.camera_rig->shake = 0.0f;  // the kick moves only the head
  // Returns the focus distance for one kick. The focus memory is cleared first, so no smoothing
  // from an earlier call mixes into the result.
  auto focus_at = [&scene](bool grid_on, float kick) {
    std::get<core::scene::Model>(scene.model_items[0].source).face->fx[0] = grid_on ? 1.0f : 0.0f;
    scene.focus_memory = {};
    MusicFrame music = music_at(1.0f);
    music.kick = kick;
    return frame_of(scene, music).frame.pc[2];
  };
  // The nod (k - k^9) / 0.675 peaks at 1 where k = 9^(-1/8), that is kick = 9^(-1/4).
  const float peak = std::pow(9.0f, -0.25f);
  EXPECT_EQ(focus_at(false, peak), focus_at(false, 0.0f)) << "no grid program: no nod";
  // At a full kick k is 1 and k - k^9 is 0, the same as with no kick.
  EXPECT_NEAR(focus_at(true, 1.0f), focus_at(true, 0.0f), 1e-5f) << "a full kick ends the nod";
  const float still = focus_at(true, 0.0f), nodded = focus_at(true, peak);
  // The point 1.1 above the pivot and 0.15 in front turns by 3.5 degrees at most.
  const float arm = std::hypot(1.1f, 0.15f);
  // 3.5 degrees are 0.0610865 radians and the arm is about 1.11, so the point moves by at most
  // about 0.068. The focus distance cannot change by more than the point moves. It must change by
  // at least half of that, so a nod that is far too weak fails as well.
  EXPECT_GT(std::abs(nodded - still), 0.5f * arm * 0.0610865f);
  EXPECT_LE(std::abs(nodded - still), arm * 0.0610866f + 1e-5f);
}

}  // namespace
