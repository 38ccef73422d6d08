// The face effects that remember across frames: burst detection over a
// played kick, the laser rows and slots of a face with roots, cues and worn
// laser gear, and a face played over a scripted song.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gear_fixture.hpp"
#include "prep_faces.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/face_lasers.hpp"

namespace {

namespace prep = render::cine::prep;
namespace laser = render::cine::prep::laser_auto;
using core::features::MusicFrame;
using core::scene::FaceLook;
using prep::CineScene;
using render::cine::ElemU;
using render::cine::Vec4;

MusicFrame kick_at(float time, float kick) {
  MusicFrame m = prep_music::music_at(time, time / 2.0f);
  m.kick = kick;
  return m;
}

FaceLook bursting() {
  FaceLook face;
  face.bursts = 1.0f;
  return face;
}

TEST(BurstTest, AHeldKickStartsOneBurstUntilItFallsAndRisesAgain) {
  struct Step {
    float time;
    float kick;
    std::uint32_t count;  // bursts recorded after the step
  };
  const Step steps[] = {
      {0.00f, 0.8f, 1}, {0.10f, 0.8f, 1}, {0.50f, 0.8f, 1},  // held: one burst
      {0.60f, 0.4f, 1},                                      // not below 0.3: still not armed
      {0.70f, 0.2f, 1}, {0.75f, 0.5f, 1},                    // armed, but below 0.55
      {0.80f, 0.6f, 2},                                      // a new burst
      {0.81f, 0.1f, 2}, {0.85f, 0.9f, 2},                    // armed again, too soon after 0.80
      {0.93f, 0.9f, 3},                                      // 0.13 s later
  };
  prep::BurstState state;
  for (const Step& s : steps) {
    prep::detect_burst(state, bursting(), kick_at(s.time, s.kick));
    EXPECT_EQ(state.count, s.count) << s.time;
  }
  EXPECT_FLOAT_EQ(state.events[2][0], 0.93f);
  EXPECT_EQ(state.events[2][3], 2.0f);
  EXPECT_FLOAT_EQ(state.snapshots[2][0], 0.9f);
}

TEST(BurstTest, TheFifthBurstOverwritesTheFirstAndASeekBackStartsOver) {
  prep::BurstState state;
  for (int i = 0; i < 5; ++i) {
    prep::detect_burst(state, bursting(), kick_at(1.0f + static_cast<float>(i), 0.9f));
    prep::detect_burst(state, bursting(), kick_at(1.5f + static_cast<float>(i), 0.0f));
  }
  EXPECT_EQ(state.count, 5u);
  EXPECT_FLOAT_EQ(state.events[0][0], 5.0f);
  EXPECT_EQ(state.events[0][3], 4.0f);
  EXPECT_FLOAT_EQ(state.events[1][0], 2.0f);

  prep::detect_burst(state, bursting(), kick_at(2.0f, 0.9f));  // time went back
  EXPECT_EQ(state.count, 1u);
  EXPECT_FLOAT_EQ(state.events[0][0], 2.0f);
  EXPECT_EQ(state.events[0][3], 0.0f);
  EXPECT_EQ(state.events[1], prep::BurstState::kResetEvent);
}

FaceLook lasering() {
  FaceLook face;
  face.lasers = 1.0f;
  face.laser_rate = 0.0f;
  face.laser_on_bars = {8, 8};
  face.laser_lead = {0.1f, 0.25f};
  return face;
}

CineScene laser_scene(FaceLook face) {
  CineScene scene;
  scene.scene_seed = 11;
  scene.palette = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  scene.model_items = {prep_faces::face_item(std::move(face))};
  scene.model_items[0].source_index = 3;
  prep::LaserRoots roots;
  roots.model = 0;
  roots.roots = {{false, 0, {0.5f, 0.0f, -0.5f}, {1.0f, 0.0f, 0.0f}}};
  roots.anchor = {{0.0f, 0.0f, 0.0f}, 1.0f};
  roots.scale = 2.0f;
  scene.laser_roots = {roots};
  return scene;
}

MusicFrame beat_at(float beat, float tempo = 120.0f) {
  MusicFrame m = prep_music::music_at(beat * 0.5f, beat / 4.0f, 0.0f);
  m.tempo_bpm = tempo;
  return m;
}

ElemU face_row(CineScene& scene, const MusicFrame& music) {
  std::vector<ElemU> rows;
  prep::prep_cine_scene(scene, music, rows);
  return rows.at(prep::model_row_index(scene, 0));
}

TEST(LaserSlotTest, AnOnDemandBeamHoldsAtLeastThreeFifthsInSilence) {
  CineScene scene = laser_scene(lasering());
  scene.beam_memory.pending_fires = 2;  // both land on one cue
  face_row(scene, beat_at(4.0f));
  EXPECT_EQ(scene.beam_memory.pending_fires, 0u);
  EXPECT_EQ(scene.beam_memory.cues, (std::vector<double>{5.0}));  // ceil(4 + 0.25 s at 120 bpm)
  const ElemU row = face_row(scene, beat_at(5.0f));
  EXPECT_EQ(row.lc[6], (Vec4{0.0f, row.lc[6][1], row.lc[6][2], 1.0f}));
  EXPECT_FLOAT_EQ(row.lc[1][3], 0.6f);
  EXPECT_EQ(row.lc[0], (Vec4{0.5f, 0.0f, -0.5f, 1.0f}));
  EXPECT_EQ(row.lc[3], Vec4{});  // no twin
  EXPECT_EQ(row.lc[29][2], 3.0f);  // the cue at 5, the downbeats at 4 and 0
  EXPECT_EQ(row.lc[8][3], 0.0f);   // the scheduled beam holds nothing in silence
  EXPECT_EQ(row.lc[29][3], 1.0f);  // inside the first run
  ASSERT_EQ(scene.beam_memory.frame_beams.size(), 3u);
  EXPECT_FLOAT_EQ(scene.beam_memory.frame_beams[0].level, 0.6f);
}

TEST(LaserSlotTest, CrackRowsAndHealTime) {
  struct Case {
    std::uint32_t branches;
    float expected_branches;
    float tempo;
    float heal_bars;
    float heal_seconds;
  };
  const Case cases[] = {
      {0, 1.0f, 0.0f, 2.0f, 4.0f},
      {1, 1.0f, 60.0f, 2.0f, 8.0f},
      {20, 8.0f, 120.0f, 0.0f, 0.1f},
      {5, 5.0f, 240.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    FaceLook face = lasering();
    face.crack_branches = c.branches;
    face.crack_heal_bars = c.heal_bars;
    face.crack_size = 0.25f;
    CineScene scene = laser_scene(face);
    const ElemU row = face_row(scene, beat_at(1.0f, c.tempo));
    EXPECT_EQ(row.lc[28][2], c.expected_branches) << c.branches;
    EXPECT_FLOAT_EQ(row.lc[28][1], 0.5f);  // the radius times the roots' scale
    EXPECT_FLOAT_EQ(row.lc[29][0], c.heal_seconds) << c.tempo;
  }
}

TEST(LaserSlotTest, AJumpBackEmptiesTheCuesAndTheBeamMemory) {
  CineScene scene = laser_scene(lasering());
  face_row(scene, beat_at(16.0f));
  ASSERT_FALSE(scene.beam_memory.entries.empty());
  scene.beam_memory.cues = {30.0};
  scene.beam_memory.entries.push_back({12.5, 1.0f, 1.0f});
  face_row(scene, beat_at(15.2f));  // less than a beat back: kept
  EXPECT_EQ(scene.beam_memory.cues, (std::vector<double>{30.0}));
  face_row(scene, beat_at(9.0f));
  EXPECT_TRUE(scene.beam_memory.cues.empty());
  for (const prep::BeamEntry& e : scene.beam_memory.entries) EXPECT_LE(e.key, 9.0) << e.key;
  EXPECT_EQ(scene.beam_memory.last_beat, 9.0);
}

TEST(LaserSlotTest, ABeatThatIsNotFiniteFiresNothingAndRunsNothing) {
  for (float beat : {std::nanf(""), INFINITY, -INFINITY}) {
    CineScene scene = laser_scene(lasering());
    MusicFrame music = beat_at(4.0f);
    music.beat = beat;
    ElemU row;
    prep::write_laser_slots(row, scene, scene.laser_roots[0], lasering(), 1.0f, music);
    EXPECT_EQ(row.lc[29][2], 0.0f) << beat;
    EXPECT_EQ(row.lc[29][3], 0.0f) << beat;
    EXPECT_EQ(row.lc[0], Vec4{}) << beat;
  }
  CineScene scene = laser_scene(lasering());
  ElemU row = face_row(scene, beat_at(4.0f, std::nanf("")));
  EXPECT_EQ(row.lc[29][0], 2.0f);  // one heal bar at 120 bpm: the unknown tempo
}

TEST(LaserRowTest, ColoursStayInsideThePaletteAndGainsFollowTheLook) {
  FaceLook face = lasering();
  face.laser_colors = {0, 2, 40};
  face.laser_width = 0.0f;
  face.laser_hold = 0.0f;
  CineScene scene = laser_scene(face);
  scene.glow_dim = 0.5f;
  scene.face_fx_gain = 0.8f;
  const ElemU row = face_row(scene, beat_at(1.0f));
  EXPECT_EQ(row.w[12], (Vec4{1, 0, 0, 0}));
  EXPECT_EQ(row.w[13], (Vec4{0, 0, 1, -1}));  // no gear: no armed piece
  EXPECT_EQ(row.w[14], (Vec4{0, 0, 1, 0}));   // 40 is limited to the last entry
  EXPECT_EQ(row.w[15], (Vec4{0.4f, 1.0f, 8.0f, 0.05f}));

  // Without bursts, lasers or laser gear the rows stay 0.
  CineScene dark = laser_scene(FaceLook{});
  const ElemU quiet = face_row(dark, beat_at(1.0f));
  EXPECT_EQ(quiet.w[15], Vec4{});
  EXPECT_EQ(quiet.v, Vec4{});
}

TEST(LaserRowTest, BurstRowsCarryTheEvents) {
  FaceLook face = bursting();
  face.burst_life = 9.0f;
  CineScene scene = laser_scene(face);
  MusicFrame music = beat_at(2.0f);
  music.kick = 0.9f;
  music.mid = 0.4f;
  const ElemU row = face_row(scene, music);
  EXPECT_EQ(row.v, (Vec4{1.0f, 4.0f, 0.9f, 1.0f}));
  EXPECT_EQ(row.w[0], (Vec4{0.0f, 2.0f, 0.5f, 0.0f}));  // silent band: strength 0.5
  EXPECT_FLOAT_EQ(row.w[1][0], 0.9f);
  EXPECT_FLOAT_EQ(row.w[2][0], 0.4f);
  EXPECT_FLOAT_EQ(row.w[3][0], 1.0f + 1000000.0f);  // an old event far in the past
}

TEST(GearLaserRowTest, WornGlassesArmTheirPieceAndDarkenOnlyTheFaceGain) {
  using namespace gear_fixture;
  GearRig glasses = rig({piece("visor", {"mouth"}), piece("glasses", {"eyes"}, {part(0), part(1, true)}, 2)});
  glasses.gear.active = "glasses";
  glasses.gear.assemble_beats = 1.0f;
  glasses.gear.lasers = 0.7f;
  glasses.element = 3;

  FaceLook face = lasering();
  face.laser_length = 6.0f;
  CineScene scene = laser_scene(face);
  scene.gear_rigs.push_back(std::move(glasses));
  const ElemU row = face_row(scene, beat_at(40.0f));
  EXPECT_EQ(row.w[13][3], 1.0f);   // the armed piece
  EXPECT_FLOAT_EQ(row.w[12][3], 0.7f);  // the gear's gain, no effect plan
  EXPECT_EQ(row.w[15], (Vec4{0.0f, 28.0f, 6.0f, 0.45f}));

  // A rig of another element is not this face's.
  scene.gear_rigs[0].element = 4;
  const ElemU bare = face_row(scene, beat_at(40.0f));
  EXPECT_EQ(bare.w[13][3], -1.0f);
  EXPECT_EQ(bare.w[12][3], 0.0f);
  EXPECT_FLOAT_EQ(bare.w[15][0], 1.0f);
}

}  // namespace

namespace song {

// A head of side and crown dots, as the wire face gives them.
std::vector<render::wire::WireInst> head_dots() {
  std::vector<render::wire::WireInst> dots;
  for (int i = 0; i < 400; ++i) {
    const float a = static_cast<float>(i) * 0.1f, y = -0.8f + 1.6f * static_cast<float>(i % 40) / 40.0f;
    render::wire::WireInst w;
    w.a = {0.5f * std::cos(a), y, -0.5f + 0.4f * std::sin(a), 0.0f};
    w.b = {w.a[0], w.a[1], w.a[2], 1.0f};
    w.na = {std::cos(a), 0.0f, std::sin(a), 3.5f * 16.0f};
    dots.push_back(w);
  }
  return dots;
}

// 120 bpm with a kick on every beat for a tenth of a beat.
MusicFrame frame_at(float t) {
  MusicFrame m = prep_music::music_at(t, t / 2.0f, 0.5f);
  m.tempo_bpm = 120.0f;
  const float phase = m.beat - std::floor(m.beat);
  m.kick = phase < 0.1f ? 0.9f : 0.0f;
  m.bass = 0.7f;
  m.mid = 0.2f;
  m.high = 0.4f;
  return m;
}

}  // namespace song

TEST(FaceSongTest, AScriptedSongGivesTheBurstsAndBeamsOfItsFrames) {
  FaceLook face = lasering();
  face.bursts = 1.0f;
  face.laser_rate = 0.3f;
  face.deform.breathe = 0.5f;
  CineScene scene = laser_scene(face);
  const laser::Anchor anchor{{0.0f, 0.0f, 0.0f}, 1.0f};
  scene.laser_roots[0].roots = laser::laser_candidates(song::head_dots(), anchor);
  ASSERT_GT(scene.laser_roots[0].roots.size(), 20u);
  scene.model_items[0].skin = core::scene::SkinLook{};

  ElemU row;
  for (int frame = 0; frame <= 2 * 60 + 1; ++frame) row = face_row(scene, song::frame_at(frame / 60.0f));
  // Beats 0, 1, 2, 3 and 4 have kicked: the fifth burst sits in event 0.
  EXPECT_EQ(scene.bursts.count, 5u);
  EXPECT_FLOAT_EQ(row.w[0][1], 4.0f);
  EXPECT_EQ(row.w[0][3], 4.0f);
  EXPECT_FLOAT_EQ(row.w[0][2], (0.7f * 0.5f + 0.5f));
  EXPECT_EQ(row.v[3], 1.0f);
  EXPECT_EQ(row.j[0], 0.5f);  // the skin look

  // Inside the first run with the downbeats of bars 0 and 1 fired: each slot a root of the head.
  EXPECT_EQ(row.lc[29][3], 1.0f);
  const auto slots = static_cast<std::size_t>(row.lc[29][2]);
  ASSERT_GE(slots, 2u);
  ASSERT_LE(slots, 4u);
  for (std::size_t s = 0; s < slots; ++s) {
    const Vec4& root = row.lc[7 * s];
    EXPECT_EQ(root[3], 1.0f);
    EXPECT_TRUE(std::ranges::any_of(scene.laser_roots[0].roots, [&](const laser::Cand& c) {
      return c.position.x == root[0] && c.position.y == root[1] && c.position.z == root[2];
    })) << s;
    EXPECT_LE(row.lc[7 * s + 2][2], 0.0f) << s;       // beams leave away from the face
    EXPECT_GE(row.lc[7 * s + 6][0], -0.25f) << s;     // the crack has started
  }
  // The downbeat at 4 fired at 2 s with the kick: it holds the bass level it rose with.
  const auto beat4 = std::ranges::find(scene.beam_memory.entries, 4.0, &prep::BeamEntry::key);
  ASSERT_NE(beat4, scene.beam_memory.entries.end());
  EXPECT_FLOAT_EQ(beat4->kick, 0.9f);

  // A seek back to 1 s starts the bursts over and forgets the beams.
  row = face_row(scene, song::frame_at(1.0f));
  EXPECT_EQ(scene.bursts.count, 1u);
  EXPECT_EQ(row.w[0][3], 0.0f);
  for (const prep::BeamEntry& e : scene.beam_memory.entries) EXPECT_LE(e.key, 2.0) << e.key;
}
