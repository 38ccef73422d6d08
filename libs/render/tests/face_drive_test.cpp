// The face-scene drive of a frame: the quiet level and gate, moments and
// bursts, the palette table, beats in seconds, and the director file acting
// on the forced channels within the frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/fx_eyes.hpp"
#include "core/world_palette.hpp"
#include "core/splitmix.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/drive/face_scene.hpp"
#include "render/detail/cine/prep/frame_parts.hpp"
#include "test_support/temp_dir.hpp"

namespace {

namespace drive = render::cine::drive;
namespace prep = render::cine::prep;
using namespace std::chrono_literals;
using Clock = render::hotreload::Watch::Clock;
using core::fx_channels::Channel;

// gtest makes a new fixture for each test, so `scene` and `state` start at their defaults and then
// carry over from one frame() call to the next within the test.
class FaceDrive : public ::testing::Test {
 protected:
  prep::CineScene scene;
  drive::DriveState state;
  prep::PoseBlock pose;
  std::ostringstream err;
  Clock::time_point now = Clock::time_point{} + 1h;
  core::inner::BurstRamp ramp;

  // `dt` is separate from the time in `music`, so a test can make the two disagree. `now` stands
  // still unless the test moves it, and `err` gathers the report of the director file.
  void frame(const core::features::MusicFrame& music, float dt = 1.0f / 60.0f) {
    drive::drive_face_scene(state, scene, {.music = music, .dt = dt, .now = now, .pose = pose,
                                           .inner = {.ramp = &ramp, .strength = 1.0f}, .err = err});
  }

  // A face model whose look rests the face when the music is quiet.
  void add_quiet_face() {
    core::scene::Model model;
    // The face is optional in the model and has to be created before its fields are set.
    model.face.emplace();
    model.face->quiet = core::face_quiet::FaceQuiet{.enabled = true};
    prep::ModelItem item;
    item.source = std::move(model);
    scene.model_items.push_back(std::move(item));
  }
};

// Bar and loudness are both zero; only the time differs from call to call.
core::features::MusicFrame silent_at(float time) { return prep_music::music_at(time, 0.0f, 0.0f); }

// A face whose effects run on channels, so the director can force them.
prep::ModelItem channel_face(bool palettes) {
  core::scene::Model model;
  model.face.emplace();
  core::face_fx::FxDirector& director = model.face->fx_director;
  director.enabled = true;
  director.channels.enabled = true;
  director.channels.palettes.enabled = palettes;
  prep::ModelItem item;
  item.source = std::move(model);
  return item;
}

TEST_F(FaceDrive, QuietRisesOverSixTenthsOfASecondAndFallsFaster) {
  float time = 0.0f;
  // Each frame closes dt / 0.6 = 1/36 of the gap to one, so 36 frames leave (35/36)^36, about
  // 0.36, and reach 0.64. A loud frame takes off 1/18 of the level, twice the rate of the rise.
  for (int i = 0; i < 36; ++i) frame(silent_at(time += 1.0f / 60.0f));
  EXPECT_NEAR(state.quiet, 0.63f, 0.01f);
  const float before = state.quiet;
  frame(prep_music::music_at(time += 1.0f / 60.0f, 0.0f, 0.5f));
  EXPECT_NEAR(state.quiet, before * (1.0f - 1.0f / 18.0f), 1e-5f);
}

TEST_F(FaceDrive, QuietModesAlwaysAndNever) {
  // Mode 0 holds the level at zero even in silence. Mode 1 aims at one even in loud music, and a
  // frame of 0.3 s covers 0.3 / 0.6 = half of the way.
  state.quiet_mode = 0;
  frame(silent_at(0.1f), 0.3f);
  EXPECT_EQ(state.quiet, 0.0f);
  state.quiet_mode = 1;
  frame(prep_music::music_at(0.2f, 0.0f, 1.0f), 0.3f);
  EXPECT_NEAR(state.quiet, 0.5f, 1e-6f);
}

TEST_F(FaceDrive, TheGateStepsWithTheFrameTimeOrTheWallClockWhenTimeJumps) {
  add_quiet_face();
  frame(silent_at(10.0f), 0.02f);
  const float first = state.gate.clock_s;
  // The music moved on by 0.1 s, and the gate takes that step rather than the `dt` of 0.02.
  frame(silent_at(10.1f), 0.02f);
  EXPECT_NEAR(state.gate.clock_s - first, 0.1f, 1e-5f);
  // A step back to 2.0 s and then a leap of 7 s forward are both jumps, so the gate adds `dt`
  // instead: 0.1 + 0.02 = 0.12, then 0.03 more for 0.15. Following the music there would turn the
  // gate back or finish its ramp at once.
  frame(silent_at(2.0f), 0.02f);
  EXPECT_NEAR(state.gate.clock_s - first, 0.12f, 1e-5f);
  frame(silent_at(9.0f), 0.03f);
  EXPECT_NEAR(state.gate.clock_s - first, 0.15f, 1e-5f);
}

TEST_F(FaceDrive, WithoutAQuietFaceTheGateRestsAtZeroAndTheFaceIsAwake) {
  // The gate and the light level start as leftovers of an earlier quiet face, to show that the
  // frame resets them and does not merely leave defaults alone.
  state.gate.amount = 0.7f;
  scene.light_level = 0.3f;
  frame(silent_at(1.0f));
  EXPECT_EQ(state.gate, core::face_quiet::QuietGate{});
  EXPECT_EQ(state.awake, 1.0f);
  EXPECT_EQ(state.quiet_light, 1.0f);
  EXPECT_EQ(scene.light_level, 1.0f) << "every light at full";
}

TEST_F(FaceDrive, AnEmptyPaletteGivesSixtyEightWhiteEntries) {
  // The scene has neither colours nor a world palette here, so both parts of the table, the
  // scene's 64 entries and the world's last four, fall back to white.
  frame(silent_at(1.0f));
  EXPECT_FALSE(scene.world_palette.on);
  for (const drive::Vec3& entry : state.palette) EXPECT_EQ(entry, (drive::Vec3{1, 1, 1}));
}

TEST_F(FaceDrive, TheEffectsLightBlockNamesTheFirstFacesColour) {
  scene.scene_colours = {{0, 0, 0}, {0.5f, 0.25f, 1}};
  frame(silent_at(0.1f));
  // Scene colours alone do not fill the slot: it stays empty until a model with a face exists. The
  // face's colour is an index, so 1 picks the second entry of `scene_colours`.
  EXPECT_FALSE(state.vfx_light.first_world_slot) << "no face";
  core::scene::Model model;
  model.face.emplace();
  model.face->color = 1;
  prep::ModelItem item;
  item.source = std::move(model);
  scene.model_items.push_back(std::move(item));
  frame(silent_at(0.2f));
  EXPECT_EQ(state.vfx_light.first_world_slot, (drive::Vec3{0.5f, 0.25f, 1}));
}

TEST(BeatsToSeconds, TempoOneOrLowerCountsHalfASecondABeat) {
  // Above tempo one a beat lasts 60 / tempo seconds: 2 beats at 120 take 1 s. At tempo one the
  // same rule would give 120 s, so from there down a beat counts 0.5 s, which also avoids dividing
  // by zero. Negative beats give zero.
  struct Case {
    float beats, tempo, seconds;
  } const cases[] = {{2, 120, 1}, {2, 60, 2}, {2, 1, 1}, {2, 0, 1}, {1, -5, 0.5f}, {-1, 120, 0}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(drive::beats_to_seconds(c.beats, c.tempo), c.seconds);
}

TEST(NoteMoment, AShortMomentOpensAQuarterBeatBurstOnce) {
  drive::DriveState state;
  core::inner::BurstRamp ramp;
  const drive::InnerDrive inner{.ramp = &ramp, .strength = 1.0f};
  // The tempo passed with this moment is zero, so a beat counts half a second and the quarter beat
  // ramp is 0.125 s.
  const std::array<float, 2> moment{8.0f, 8.1f};
  drive::note_moment(state, moment, 8.05f, 0.0f, inner);
  EXPECT_EQ(state.burst.target, 1.0f);
  EXPECT_FLOAT_EQ(state.burst.ramp_s, 0.125f);
  EXPECT_EQ(ramp.target, 1.0f);
  // The target is overwritten by hand between calls, so a changed value shows that the call wrote
  // to the ramp and an unchanged one that it did not.
  ramp.target = 0.0f;
  drive::note_moment(state, moment, 8.06f, 0.0f, inner);
  EXPECT_EQ(ramp.target, 0.0f) << "the same moment starts its burst once";
  // Two calls after the end add one to the count, so the end is noted on the way out of the moment
  // and not on each later frame.
  drive::note_moment(state, moment, 8.2f, 0.0f, inner);
  drive::note_moment(state, moment, 8.3f, 0.0f, inner);
  EXPECT_EQ(state.moment.ended_count, 1u);
  ramp.target = 1.0f;
  // When the moment is gone the burst is let go over 0.5 s, one beat at tempo 120.
  drive::note_moment(state, std::nullopt, 9.0f, 120.0f, inner);
  EXPECT_EQ(ramp.target, 0.0f);
  EXPECT_FLOAT_EQ(state.burst.ramp_s, 0.5f);
}

TEST(NoteBurstChannel, EachRunSetsTheBurstOnceAndItsEndClearsIt) {
  drive::DriveState state;
  core::inner::BurstRamp ramp;
  const drive::InnerDrive inner{.ramp = &ramp, .strength = 1.0f};
  // The intensity of 1.4 is cut to a target of 1, while the 0.6 of the next run passes unchanged.
  // The ramp of two beats at tempo 120 takes 1 s.
  core::fx_channels::ChannelState run{.hash = 41, .level = 1.0f, .intensity = 1.4f, .channel = Channel::InnerBurst,
                                      .status = core::fx_channels::Status::Running};
  drive::note_burst_channel(state, &run, 120.0f, inner);
  EXPECT_EQ(ramp.target, 1.0f);
  EXPECT_FLOAT_EQ(state.burst.ramp_s, 1.0f);
  ramp.target = 0.3f;
  drive::note_burst_channel(state, &run, 120.0f, inner);
  EXPECT_EQ(ramp.target, 0.3f);
  // A new hash is what marks a new run. With the old one the call leaves the ramp alone, whatever
  // its target has become.
  run.hash = 42;
  run.intensity = 0.6f;
  drive::note_burst_channel(state, &run, 120.0f, inner);
  EXPECT_FLOAT_EQ(ramp.target, 0.6f);
  // Null means that no run is active. Tempo zero counts half a second a beat, so the two beats of
  // release again take 1 s. A second null call finds nothing to end and leaves the target as it
  // is.
  drive::note_burst_channel(state, nullptr, 0.0f, inner);
  EXPECT_EQ(ramp.target, 0.0f);
  EXPECT_FLOAT_EQ(state.burst.ramp_s, 1.0f);
  ramp.target = 0.5f;
  drive::note_burst_channel(state, nullptr, 0.0f, inner);
  EXPECT_EQ(ramp.target, 0.5f) << "cleared once";
}

TEST_F(FaceDrive, ACommandWrittenIntoTheDirectorFileForcesItsChannelInThatFrame) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / ".engine-cmd");
  state.files = drive::command_files(dir.path());
  std::ofstream(dir.path() / ".engine-cmd" / "director.cmd") << "on orbit 0.5\nbogus\n";
  // Bar 2 is beat 8, already a whole beat, so the forced run starts there at 8.0.
  frame(prep_music::music_at(1.0f, 2.0f));
  ASSERT_TRUE(scene.forced.channels.contains(Channel::Orbit));
  EXPECT_EQ(scene.forced.channels.at(Channel::Orbit).level, 0.5f);
  EXPECT_EQ(scene.forced.channels.at(Channel::Orbit).start, 8.0f);
  // The report repeats both lines of the file, the unknown one too, and more text about the
  // refusal follows; the good line still takes effect.
  EXPECT_TRUE(err.str().starts_with("director.cmd: on orbit 0.5; bogus\n")) << err.str();
  EXPECT_GT(err.str().size(), std::string("director.cmd: on orbit 0.5; bogus\n").size());
}

// Each director file in turn, read in the frame at its beat: the verb the
// flyers read in that frame; a refused verb leaves the one before in force.
TEST_F(FaceDrive, TheDirectorsFlyersVerbReachesTheSceneInTheFrameOfItsCommand) {
  using Verb = core::flyers::Override::Verb;
  using core::flyers::Override;
  struct Case {
    const char* script;
    float beat;
    Override verb;
  };
  // The cases run in order on one state, so each depends on those before it. A start moves up to
  // the next whole beat, 8.5 to 9, and 20 stays 20. The refused verb leaves the first one standing
  // with its start of 9, and a burst without a count gets 3. In the last script `auto all` undoes
  // the line above it within the same read.
  const Case cases[] = {
      {"flyers on 5\n", 8.5f, {Verb::On, 5, 9.0f}},
      {"flyers sideways\n", 12.0f, {Verb::On, 5, 9.0f}},
      {"flyers burst\n", 20.0f, {Verb::Burst, 3, 20.0f}},
      {"flyers off\n", 31.25f, {Verb::Off, 0, 0.0f}},
      {"flyers on 40\nauto all\n", 40.0f, {}},
  };
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / ".engine-cmd");
  state.files = drive::command_files(dir.path());
  frame(prep_music::music_at(0.5f, 1.0f));
  EXPECT_EQ(scene.flyers_verb, Override{}) << "automatic until the director speaks";
  for (const Case& c : cases) {
    std::ofstream(dir.path() / ".engine-cmd" / "director.cmd") << c.script;
    // The clock moves on before the frame, so the rewritten file is looked at again and not taken
    // as already read.
    now += 1s;
    // Two beats a second and four to a bar: beat 8.5 is 4.25 s and bar 2.125, so time and bar
    // agree.
    frame(prep_music::music_at(c.beat / 2.0f, c.beat / 4.0f));
    EXPECT_EQ(scene.flyers_verb, c.verb) << c.script;
  }
}

TEST_F(FaceDrive, TheWorldPassesCutAndThePoseReachTheScene) {
  class Pass : public drive::CutPass {
   public:
    void show(const drive::WorldState& row) override { shown = row; }
    std::optional<float> weight() const override { return std::nullopt; }
    std::optional<drive::WorldCut> cut(const core::features::MusicFrame&) override {
      return drive::WorldCut{.lens = 24.0f, .start_beat = 3.0f};
    }
    std::optional<drive::WorldState> shown;
  } pass;
  drive::CutPass* passes[] = {&pass};
  drive::drive_face_scene(state, scene, {.music = silent_at(1.0f), .now = now, .pose = pose, .passes = passes,
                                         .err = err});
  EXPECT_EQ(scene.world_override, (drive::WorldOverride{.lens = 24.0f, .start_beat = 3.0f}));
  EXPECT_EQ(scene.pose_block, pose);
  EXPECT_EQ(pass.shown, drive::kUndirected) << "without a director the world keeps its own presence";
}

// A break of a face-world director takes the lens toward the break's
// aperture and focus as far as the break level goes.
TEST_F(FaceDrive, ABreakMovesTheLensToItsApertureAndFocus) {
  scene.world_director = core::world_director::WorldDirector{};
  scene.world_director->backdrop = true;
  scene.world_director->travel = false;
  scene.world_director->world_break.hold = {4, 8};
  scene.world_director->world_break.aperture = 0.9f;
  scene.world_director->world_break.focus = 3.0f;
  scene.camera_rig = core::scene::Camera{};
  scene.camera_rig->aperture = 0.1f;
  scene.camera_rig->focus = 10.0f;
  drive::set_drive_scene(state, scene, 1);
  scene.forced.world = *core::world_director::Override::parse("break", {}, 2.0f);  // a break from bar 1
  const prep::FrameCamera camera{.eye = {0, 0, 10}, .target = {0, 0, 0}, .fwd = {0, 0, -1}};
  // The break starts at bar 1, which is beat 4, so its level is zero there, half at beat 5 and
  // full by beat 7. At one half the aperture is 0.1 + 0.8 * 0.5 = 0.5 and the focus 10 - 7 * 0.5 =
  // 6.5.
  struct Case {
    float beat;
    float level;
  } const cases[] = {{4.0f, 0.0f}, {5.0f, 0.5f}, {7.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beat);
    const core::features::MusicFrame music = prep_music::music_at(c.beat / 2.0f, c.beat / 4.0f);
    frame(music);
    ASSERT_TRUE(scene.face_world_focus.on);
    EXPECT_NEAR(scene.face_world_focus.weight, c.level, 1e-5f);
    // A zeroed uniform in each round makes sure that the values checked come from this call of
    // write_focus and not from the last case.
    render::cine::FrameU uniform{};
    prep::write_focus(uniform, scene, music, camera, false);
    EXPECT_NEAR(uniform.pc[1], 0.1f + 0.8f * c.level, 1e-5f) << "aperture";
    EXPECT_NEAR(uniform.pc[2], 10.0f - 7.0f * c.level, 1e-4f) << "focus";
  }
}

// The camera's focus follows each model's head: its mesh's centre and size.
TEST_F(FaceDrive, EveryModelsHeadIsAnchoredForTheFocus) {
  scene.model_items.push_back(channel_face(false));
  scene.model_items.push_back(channel_face(false));
  scene.model_items[1].centre = {0.5f, 1.5f, -2.0f};
  scene.model_items[1].scale = 0.75f;
  frame(prep_music::music_at(1.0f, 1.0f));
  // Anchors stand in the order of the models, one for each, and are made to match the list again
  // in every frame, so an index into one fits the other.
  ASSERT_EQ(scene.face_anchors.size(), 2u);
  EXPECT_EQ(scene.face_anchors[1].centre, (std::array{0.5f, 1.5f, -2.0f}));
  EXPECT_EQ(scene.face_anchors[1].size, 0.75f);
  scene.model_items.pop_back();
  frame(prep_music::music_at(1.1f, 1.0f));
  EXPECT_EQ(scene.face_anchors.size(), 1u) << "a model gone takes its anchor along";
}

// Each "fire lasers" asks the face lasers for one on-demand fire in the
// frame that applied it, and never again.
TEST_F(FaceDrive, TheDirectorsLaserFiresAreCountedOnce) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / ".engine-cmd");
  state.files = drive::command_files(dir.path());
  const auto write = [&](const char* text) {
    std::ofstream(dir.path() / ".engine-cmd" / "director.cmd") << text;
    now += 1s;
  };
  // Three commands are applied in one frame, but only the two laser fires count; the explode is a
  // moment of another kind, and the 0.5 still counts as one whole fire.
  write("fire lasers\nfire explode\nfire lasers 0.5\n");
  frame(prep_music::music_at(1.0f, 2.0f));
  EXPECT_EQ(scene.beam_memory.pending_fires, 2u);
  // The counter adds up until something sets it back, so the test clears it in place of the model
  // rows. Otherwise the next check could not tell an old fire from a repeated one.
  scene.beam_memory.pending_fires = 0;  // the model rows use them up
  frame(prep_music::music_at(1.1f, 2.0f));
  EXPECT_EQ(scene.beam_memory.pending_fires, 0u) << "a paused clock does not fire them again";
  write("fire lasers\n");
  frame(prep_music::music_at(2.0f, 3.0f));
  EXPECT_EQ(scene.beam_memory.pending_fires, 1u);

  // A view that first meets the list fires only what this frame applied.
  drive::DriveState other;
  scene.beam_memory.pending_fires = 0;
  drive::drive_face_scene(other, scene, {.music = prep_music::music_at(2.0f, 3.0f), .now = now, .pose = pose,
                                         .err = err});
  EXPECT_EQ(scene.beam_memory.pending_fires, 1u);
}

TEST(FiredMoments, OnlyTheEntriesAfterTheSeenTailAreNew) {
  using core::fx_channels::FiredMoment;
  using Kind = core::face_fx::MomentKind;
  const FiredMoment a{1.0f, Kind::Lasers, 1.0f}, b{2.0f, Kind::Explode, 1.0f}, c{3.0f, Kind::Lasers, 1.0f};
  // What is new is found by laying the end of the old list over the start of the new one. From a,
  // b to b, c the b overlaps, a has dropped off the front and only c is new. From a to a, a one
  // equal entry is still new, and with no overlap the whole new list is. An empty list gives zero.
  struct Case {
    std::vector<FiredMoment> before, now;
    std::size_t fresh;
  } const cases[] = {
      {{}, {a, b}, 2}, {{a, b}, {a, b}, 0}, {{a, b}, {a, b, c}, 1}, {{a, b}, {b, c}, 1},
      {{a}, {a, a}, 1}, {{a, b}, {c}, 1}, {{a, b, c}, {}, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(drive::new_fired(k.before, k.now), k.fresh);
}

// The hover effects flare the orbit groups only while their channel runs,
// and each run keeps one of the three shares of solid members.
TEST_F(FaceDrive, TheHoverChannelSetsTheFlareAndItsMode) {
  scene.model_items.push_back(channel_face(false));
  frame(prep_music::music_at(4.0f, 4.0f));
  EXPECT_EQ(state.vfx_light.flare, 0.0f);
  EXPECT_EQ(state.vfx_light.flare_mode, 1.0f);

  // The run is forced at level 0.8 from beat 0, and the flare may not rise above that level.
  scene.forced.force(Channel::HoverFx, true, 0.8f, 0.0f);
  frame(prep_music::music_at(8.0f, 8.0f));
  EXPECT_GT(state.vfx_light.flare, 0.0f);
  EXPECT_LE(state.vfx_light.flare, 0.8f);
  // Which share the run gets is not fixed by the test, but it has to be one of these three
  // exactly.
  EXPECT_THAT(state.vfx_light.flare_mode, testing::AnyOf(0.34f, 0.67f, 1.0f));

  // The channel is forced off from beat 32. Bar 60 is beat 240, long after any fade, so the flare
  // has to be back at zero.
  scene.forced.force(Channel::HoverFx, false, 1.0f, 32.0f);
  frame(prep_music::music_at(60.0f, 60.0f));
  EXPECT_EQ(state.vfx_light.flare, 0.0f);
}

// The eyes taking the stage (a run of the face effects' eyes channel, on
// the director's cue) dim
// the face and its glows; with the face's own palette rotating, they hide
// the worlds as far as its prism share.
TEST_F(FaceDrive, TheEyesDimTheFaceAndWithTheFacePaletteHideTheWorlds) {
  for (const bool palettes : {false, true}) {
    SCOPED_TRACE(palettes);
    // Both are reset for each round; otherwise the model, the forced run and the levels of the
    // first round would carry into the second.
    scene = {};
    state = {};
    scene.model_items.push_back(channel_face(palettes));
    // The channel has to be in the face's own list as well, since channel_face only switches the
    // effects on and adds no entry.
    std::get<core::scene::Model>(scene.model_items[0].source).face->fx_director.channels.list.push_back(Channel::Eyes);
    // Beat 16 is bar 4, where the loop below begins.
    ASSERT_TRUE(scene.forced.apply("eyes look", 16.0f));
    bool dimmed = false;
    bool hid = false;
    // The loop steps one beat at a time and stops once the dimming, and with palettes the hiding
    // too, has been seen. Bar 64 bounds it, and the checks after the loop fail if nothing has
    // happened by then.
    for (float bar = 4.0f; bar < 64.0f && !(dimmed && hid == palettes); bar += 0.25f) {
      frame(prep_music::music_at(bar, bar));
      EXPECT_EQ(scene.face_dim, std::clamp(state.eyes_level, 0.0f, 1.0f));
      EXPECT_EQ(scene.glow_dim, std::clamp(state.eyes_share, 0.0f, 1.0f));
      // The palette's share is capped at 0.9, so the worlds are not hidden completely. A palette
      // value of 1 with an eyes share of 0.5 hides 0.9 * 0.5 = 0.45.
      const float share = palettes ? std::clamp(state.palette_value, 0.0f, 0.9f) : 0.0f;
      EXPECT_FLOAT_EQ(state.hidden, share * state.eyes_share) << bar;
      dimmed = dimmed || scene.glow_dim > 0.0f;
      hid = hid || state.hidden > 0.0f;
    }
    EXPECT_TRUE(dimmed);
    EXPECT_EQ(hid, palettes);
  }
}

TEST(EyesChannel, TheFirstSwarmOnPlansTheEyesUnderItsOwnSeed) {
  prep::CineScene scene;
  scene.scene_seed = 99;
  // Both kinds of swarm use seed 5, so the seed expected at the end does not depend on which face
  // was added when.
  const auto add_face = [&](bool enabled, bool schedule) {
    core::scene::Model model;
    model.face.emplace();
    model.face->swarm = core::eyes::EyeSwarm{.enabled = enabled, .seed = 5};
    if (schedule) model.face->swarm->schedule = core::fx_channels::ChannelKeys{};
    prep::ModelItem item;
    item.source = std::move(model);
    scene.model_items.push_back(std::move(item));
  };
  EXPECT_FALSE(drive::eyes_channel(scene, std::nullopt, 40.0f));
  add_face(false, true);
  add_face(true, false);
  EXPECT_FALSE(drive::eyes_channel(scene, std::nullopt, 40.0f)) << "a swarm without its own plan has no eyes";
  // The swarm without a plan is taken out, so the next one added is the first that is switched on;
  // the disabled one stays in front of it and has to be passed over.
  scene.model_items.erase(scene.model_items.begin() + 1);
  add_face(true, true);
  // The swarm's seed is rotated and mixed with the scene's 99, so two scenes with the same swarm
  // do not run the same plan.
  const std::uint64_t seed = core::splitmix64(core::rotl32(5) ^ 99);
  EXPECT_EQ(drive::eyes_channel(scene, std::nullopt, 40.0f),
            core::fx_channels::swarm_eyes({}, seed, scene.forced, 40.0f, scene.face_fx_parameter));
}

// A scripted song over a face scene with a world director in face-world
// mode, its palette sets and a quiet face: the gate, the model-off channel,
// the world colours (the director's turning set, then the set it pins) and
// the palette table at chosen frames.
TEST_F(FaceDrive, AScriptedSongMovesTheGateTheWorldColoursAndTheModels) {
  add_quiet_face();
  scene.scene_colours = {{1, 0, 0}, {0.2f, 0.2f, 0.2f}};
  scene.world_director = core::world_director::WorldDirector{};
  scene.world_director->travel = false;
  scene.world_director->backdrop = true;
  // The sets differ in length on purpose: the single blue has to fill all four world entries,
  // while red and green show that entries take different colours.
  scene.world_director->world_palette.sets = {{"#0000ff"}, {"#ff0000", "#00ff00"}};
  scene.world_roster.entries = {{"fractal_tunnel", 0, 1}};
  drive::set_drive_scene(state, scene, 2);
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / ".engine-cmd");
  state.files = drive::command_files(dir.path());
  // The set the director's palette turns to over its first block; the director pins the other one.
  const auto no_program = [](float) -> std::optional<core::face_worlds::WorldColors> { return std::nullopt; };
  // Which set comes first follows from the director's seed, so the test asks palette_at and pins
  // the other set. The checks at the end branch on the same answer.
  const auto turning =
      core::face_worlds::palette_at(scene.world_director->world_palette, scene.world_director_seed, no_program, 0.0f);
  ASSERT_TRUE(turning);
  const bool blue_first = (*turning)[0] == core::scene::LinearRgb{0, 0, 1};
  const drive::Vec3 first = blue_first ? drive::Vec3{0, 0, 1} : drive::Vec3{1, 0, 0};
  const std::string pin = blue_first ? "wpal 1" : "wpal 0";

  core::features::MusicFrame music = silent_at(0.0f);
  music.tempo_bpm = 120.0f;
  // The song is played frame by frame because the gate and the fades build up over frames; a jump
  // straight to the time would skip them. The margin of 0.0001 s keeps rounding in the summed time
  // from adding a frame.
  const auto play_until = [&](float time) {
    while (music.time_s < time - 1e-4f) {
      music.time_s += 1.0f / 60.0f;
      // Two beats a second match the tempo of 120 set above, and four beats make a bar.
      music.beat = music.time_s * 2.0f;
      music.bar = music.beat / 4.0f;
      now += std::chrono::microseconds(16'667);
      frame(music);
    }
  };
  play_until(0.3f);
  EXPECT_EQ(state.gate.amount, 0.0f);
  EXPECT_EQ(scene.light_level, 1.0f);
  ASSERT_TRUE(scene.forced.channels.contains(Channel::ModelOff));
  EXPECT_FALSE(scene.forced.channels.at(Channel::ModelOff).on) << "models on, forced once on the first frame";
  EXPECT_TRUE(scene.world_palette.on) << "the director's palette turns from the first frame";
  // Entry 64 is the first of the world's four, and 63 is the last of the scene's own, which keeps
  // its grey while the world palette turns.
  EXPECT_EQ(state.palette[64], first);
  EXPECT_EQ(state.palette[63], (drive::Vec3{0.2f, 0.2f, 0.2f}));

  play_until(1.0f);
  // The gate stands at 0 after 0.3 s, at 0.3 after 1 s and at 1 by 3 s, so it waits before it
  // rises. The tolerance is half a frame.
  EXPECT_NEAR(state.gate.amount, 0.3f, 1.0f / 120.0f);
  EXPECT_LT(state.awake, 1.0f);

  std::ofstream(dir.path() / ".engine-cmd" / "director.cmd") << pin << "\n";
  play_until(1.5f);
  EXPECT_NE(err.str().find("director.cmd: " + pin + "\n"), std::string::npos);

  // The pinned set has faded in by two beats after the whole beat that follows the command.
  play_until(3.0f);
  EXPECT_TRUE(scene.world_palette.on);
  if (blue_first) {
    EXPECT_EQ(scene.world_palette.colours[1], (drive::Vec3{0, 1, 0}));
    EXPECT_EQ(state.palette[65], (drive::Vec3{0, 1, 0}));
    EXPECT_EQ(state.palette[64], (drive::Vec3{1, 0, 0})) << "red under a red scene colour keeps its red";
  } else {
    // A set of one colour repeats it through all four world entries, so none keeps a colour of the
    // set before.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(state.palette[64 + k], (drive::Vec3{0, 0, 1})) << k;
  }
  EXPECT_EQ(state.gate.amount, 1.0f);
  EXPECT_EQ(state.awake, 0.0f);
  // With the gate fully up the lights go down to half and not to darkness, although `awake` has
  // reached zero.
  EXPECT_FLOAT_EQ(state.quiet_light, 0.5f);
  EXPECT_FLOAT_EQ(scene.light_level, 0.5f) << "the scene's lights dim with the resting face";
}

}  // namespace
