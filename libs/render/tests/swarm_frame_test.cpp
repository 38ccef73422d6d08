// The eyes swarm of a frame: the pair and plate limits, presence with its
// level cap, build and stagger, the eyes collapsed and shut until the pair
// is there, the shared camera looks from chance slots and cues, degenerate
// cameras and tempos, the inputs it needs, and the layout of its rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "prep_faces.hpp"
#include "prep_music.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/swarm_frame.hpp"

namespace {

namespace prep = render::cine::prep;
namespace swarm = render::cine::swarm;
namespace math = render::frame::math;
using core::eyes::EyeSwarm;
using core::eyes::EyesLook;
using math::Vec3;
using render::cine::ElemU;

// The run's first bar, which is beat 40 at four beats to a bar.
constexpr std::uint32_t kStartBar = 10;

// A frame's table: a world row, the face row (its eye rows at 2 and 3) and one row after them.
struct Fixture {
  EyeSwarm look;
  EyesLook eyes;
  // The crop has to hold a value, or swarm_frame appends nothing.
  swarm::SwarmState state{.crop = swarm::SwarmCrop{}, .rows = {}};
  // Five rows, so the swarm's own rows begin at index 5; the helpers below rely on that number.
  std::vector<ElemU> rows = std::vector<ElemU>(5);
  swarm::EyesMoment moment;
  std::vector<float> cues;
  // Beat 46, which is a bar and a half into the run.
  swarm::SwarmClock clock{.time = 20.0f, .tempo = 120.0f, .beat = 4.0f * kStartBar + 6.0f};
  Vec3 eye{0.0f, 1.5f, 5.0f};
  Vec3 target{0.0f, 1.5f, 0.0f};

  Fixture() {
    // Blinking would move the lids on its own. With it off, how far they are shut depends on
    // presence, and the exact checks on it hold.
    eyes.blink = false;
    rows[1].m = math::kIdentity;
    for (int c = 0; c < 3; ++c) rows[1].m.c[c][c] = 0.5f;
    // The index of the face's first eye row, kept as a float in the row.
    rows[1].l[3] = 2.0f;
    rows[1].k[3] = 0.25f;
    // A value that must not survive into the copies, which have to clear this entry.
    rows[1].lc[7] = {9.0f, 9.0f, 9.0f, 9.0f};
    // The two eyes mirror each other about x = 0: centre in the first three values, radius in the
    // fourth. Their midpoint is (0, 0.1, 0.3).
    rows[2].a = {-0.06f, 0.1f, 0.3f, 0.03f};
    rows[3].a = {0.06f, 0.1f, 0.3f, 0.03f};
    rows[2].b = rows[3].b = {0.01f, 0.3f, 1.0f, 1.0f};
    moment.hash = 99;
    moment.level = 1.0f;
    moment.start = kStartBar;
    // Eight bars, so the run covers beats 40 to 72.
    moment.end = kStartBar + 8;
  }
  // The context holds pointers to this fixture's look and eyes, so it must not outlive the
  // fixture. It is made anew for each run and so follows whatever a test has changed.
  swarm::SwarmContext context() const {
    swarm::SwarmContext c;
    c.swarm = &look;
    c.eyes = &eyes;
    c.item = 4;
    c.row = 1;
    c.scale = 2.0f;
    c.eye = eye;
    c.target = target;
    c.fov = 50.0f;
    c.focus = 3.0f;
    c.aspect = 16.0f / 9.0f;
    c.colour = {1.0f, 0.5f, 0.25f};
    return c;
  }
  // Works on a copy of the table, so repeated runs do not pile up rows. The state is kept from run
  // to run.
  std::vector<ElemU> run() {
    std::vector<ElemU> out = rows;
    swarm::swarm_frame(state, context(), moment, cues, clock, out);
    return out;
  }
  // The beat stays set afterwards, so a later plain run uses it as well.
  std::vector<ElemU> at_beat(float beat) {
    clock.beat = beat;
    return run();
  }
  // Taken from the last run, so the row helpers are valid only after one.
  std::size_t pairs() const { return state.rows.pairs; }
  const ElemU& copy(const std::vector<ElemU>& out, std::size_t i) const { return out[5 + i]; }
  // The eye rows follow the last copy, two to a pair. With 6 pairs, eye 1 of pair 2 is row 5 + 6 +
  // 4 + 1 = 16.
  const ElemU& eye_of(const std::vector<ElemU>& out, std::size_t i, std::size_t k) const {
    return out[5 + pairs() + 2 * i + k];
  }
};

// Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 count as different. The
// sizes are compared first, so memcmp does not read past the shorter table.
bool same_rows(const std::vector<ElemU>& a, const std::vector<ElemU>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ElemU)) == 0;
}

TEST(SwarmFrameTest, PairsAndPlatesAreCountedWithinTheirLimits) {
  struct Case {
    std::uint32_t pairs, slices, drawn, plates;
  };
  // Pairs are held between 1 and 64 and plates between 1 and 32; the third case lies inside both
  // ranges and passes unchanged.
  for (const Case c : {Case{0, 0, 1, 1}, Case{100, 50, 64, 32}, Case{5, 7, 5, 7}}) {
    Fixture f;
    f.look.pairs = c.pairs;
    f.look.slices = c.slices;
    const std::vector<ElemU> out = f.run();
    ASSERT_EQ(f.state.rows.pairs, c.drawn);
    // Each pair adds three rows: one copy of the face and two eyes.
    EXPECT_EQ(out.size(), 5 + 3 * c.drawn);
    EXPECT_EQ(f.copy(out, 0).lc[0][2], static_cast<float>(c.plates));
  }
}

TEST(SwarmFrameTest, RowsAreCopiesThenTwoEyeRowsPerPair) {
  Fixture f;
  f.look.pairs = 6;
  const std::vector<ElemU> out = f.run();
  // The six copies take rows 5 to 10, so the first eye row is 11.
  const swarm::SwarmRows expected{.active = true, .model = 4, .pairs = 6, .first_eye_row = 11, .instance_base = 0,
                                  .first_copy_row = 5};
  EXPECT_EQ(f.state.rows, expected);
  const Vec3 mid{0.0f, 0.1f, 0.3f};
  for (std::size_t i = 0; i < 6; ++i) {
    const ElemU& copy = f.copy(out, i);
    // Each copy must point at its own two eye rows and not at the face's, which the fixture put in
    // this entry as 2.
    EXPECT_EQ(copy.l[3], static_cast<float>(11 + 2 * i)) << i;
    EXPECT_EQ(copy.k[3], 1.0f);
    EXPECT_EQ(copy.f[3], 0.0f);
    EXPECT_EQ(copy.dk, (render::cine::Vec4{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(copy.lc[7], render::cine::Vec4{});
    EXPECT_EQ(copy.lc[1], (render::cine::Vec4{0.0f, 0.1f, 0.3f, 0.03f}));
    // The half width reaches from the midpoint to an eye's centre and 1.9 radii beyond: 0.06 +
    // 0.057 = 0.117.
    EXPECT_NEAR(copy.lc[2][0], 0.06f + 1.9f * 0.03f, 1e-6f);
    EXPECT_NEAR(copy.lc[2][1], 2.1f * 0.03f, 1e-6f);
    EXPECT_NEAR(copy.lc[3][1], 0.5f * 0.8f, 1e-6f);
    // The eye midpoint lands on the pair's centre, in front of the camera.
    const Vec3 centre = math::transform_point(copy.m, mid);
    EXPECT_LT(centre.z, f.eye.z - 0.4f);
    for (std::size_t k = 0; k < 2; ++k) {
      const ElemU& eye = f.eye_of(out, i, k);
      // The link back from an eye to its face: the source rows hold 1 here, the face's row, and
      // the new ones must name their copy.
      EXPECT_EQ(eye.b[3], static_cast<float>(5 + i));
      EXPECT_EQ(eye.a, out[2 + k].a);
    }
  }
  // The same inputs give the same bytes although the state has been through a run already, so
  // nothing random or left over enters the rows.
  EXPECT_TRUE(same_rows(out, f.run()));
}

TEST(SwarmFrameTest, AMissingInputAppendsNothing) {
  // Each entry spoils one input. An eye row of 4 would need rows 4 and 5 in a table that ends at
  // 4; two rows leave the face without its eyes, and one row leaves no face.
  const std::vector<std::function<void(Fixture&)>> missing{
      [](Fixture& f) { f.state.crop.reset(); },
      [](Fixture& f) { f.moment.level = 0.0f; },
      [](Fixture& f) { f.moment.level = std::nanf(""); },
      [](Fixture& f) { f.rows[1].l[3] = 0.2f; },
      [](Fixture& f) { f.rows[1].l[3] = 4.0f; },
      [](Fixture& f) { f.rows.resize(2); },
      [](Fixture& f) { f.rows.resize(1); },
  };
  for (std::size_t i = 0; i < missing.size(); ++i) {
    Fixture f;
    // Set beforehand, so that the check below shows the call clearing it and does not just see the
    // default.
    f.state.rows.active = true;
    missing[i](f);
    const std::vector<ElemU> out = f.run();
    EXPECT_EQ(out.size(), f.rows.size()) << i;
    EXPECT_FALSE(f.state.rows.active) << i;
  }
  Fixture f;
  std::vector<ElemU> out = f.rows;
  swarm::swarm_frame(f.state, std::nullopt, f.moment, {}, f.clock, out);
  EXPECT_EQ(out.size(), 5u);
  swarm::swarm_frame(f.state, f.context(), std::nullopt, {}, f.clock, out);
  EXPECT_EQ(out.size(), 5u);
  EXPECT_FALSE(f.state.rows.active);
}

TEST(SwarmFrameTest, TheLevelCapsPresence) {
  struct Case {
    float level, most;
  };
  for (const Case c : {Case{0.5f, 0.75f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f}}) {
    Fixture f;
    f.moment.level = c.level;
    // Beat 56 is the middle of the run, long after the build in and before the build out, so
    // presence sits exactly at its cap.
    const std::vector<ElemU> out = f.at_beat(4.0f * kStartBar + 16.0f);
    for (std::size_t i = 0; i < f.pairs(); ++i) EXPECT_EQ(f.copy(out, i).lc[0][1], c.most) << c.level << " " << i;
  }
}

TEST(SwarmFrameTest, EyesStayCollapsedAndShutUntilThePairIsThere) {
  Fixture f;
  f.look.build_beats = 2.0f;
  // Counted so that the test cannot pass without having met eyes in both conditions.
  int opening = 0, collapsed = 0;
  for (float beat = 4.0f * kStartBar; beat < 4.0f * kStartBar + 12.0f; beat += 0.05f) {
    const std::vector<ElemU> out = f.at_beat(beat);
    for (std::size_t i = 0; i < f.pairs(); ++i) {
      const float p = f.copy(out, i).lc[0][1];
      for (std::size_t k = 0; k < 2; ++k) {
        const ElemU& eye = f.eye_of(out, i, k);
        // Below half presence the eye's matrix is a default one and the lid is fully shut, so no
        // eye shows before its pair does.
        if (p < 0.5f) {
          ++collapsed;
          ASSERT_EQ(eye.m.c, math::Mat4{}.c) << beat;
          ASSERT_EQ(eye.e[2], 1.0f) << beat;
        } else if (p > 0.56f && p < 0.94f) {
          // In this band the lid is strictly between shut (1) and open (0); from 0.95 on it must
          // be exactly open.
          ++opening;
          ASSERT_GT(eye.e[2], 0.0f) << beat;
          ASSERT_LT(eye.e[2], 1.0f) << beat;
        } else if (p >= 0.95f) {
          ASSERT_EQ(eye.e[2], 0.0f) << beat;
          ASSERT_EQ(eye.m.c[3][3], 1.0f);
        }
      }
    }
  }
  EXPECT_GT(collapsed, 0);
  EXPECT_GT(opening, 0);
}

// The run covers beats 40 to 48. Presence is 0 at 41, one half at 42 and 1 at 43, then mirrors
// that at 45, 46 and 47. Twelve pairs with the same value mean that so short a run leaves no
// stagger between them.
TEST(SwarmFrameTest, ATwoBarRunBuildsEveryPairInAndOutTogether) {
  Fixture f;
  f.moment.end = kStartBar + 2;
  f.look.build_beats = 2.0f;
  f.look.pairs = 12;
  const float first = 4.0f * kStartBar, end = 4.0f * (kStartBar + 2);
  struct Case {
    float beat, presence;
  };
  for (const Case c : {Case{first + 1.0f, 0.0f}, Case{first + 2.0f, 0.5f}, Case{first + 3.0f, 1.0f},
                       Case{end - 3.0f, 1.0f}, Case{end - 2.0f, 0.5f}, Case{end - 1.0f, 0.0f}}) {
    const std::vector<ElemU> out = f.at_beat(c.beat);
    for (std::size_t i = 0; i < f.pairs(); ++i) EXPECT_EQ(f.copy(out, i).lc[0][1], c.presence) << c.beat << " " << i;
  }
}

// The strongest look weight over the run.
float strongest_look(const EyeSwarm& look, const swarm::EyesMoment& moment, const std::vector<float>& cues,
                     float from, float to) {
  float most = 0.0f;
  // Sampled every 0.05 beats, so a look has to last longer than that to be sure of being seen.
  for (float beat = from; beat < to; beat += 0.05f)
    most = std::max(most, swarm::swarm_look_weight(look, moment, cues, beat, 0.5f));
  return most;
}

TEST(SwarmFrameTest, ShortRunsHaveNoChanceLooksButCuesStillLook) {
  Fixture f;
  // With certainty as the chance, a run without looks can only come from its length.
  f.look.look_chance = 1.0f;
  const float first = 4.0f * kStartBar;
  EXPECT_EQ(strongest_look(f.look, f.moment, {}, first, first + 32.0f), 1.0f);
  // Five bars, or 20 beats: too short for chance looks, where the eight bars above had them. A cue
  // 8 beats in still reaches full weight.
  f.moment.end = kStartBar + 5;
  EXPECT_EQ(strongest_look(f.look, f.moment, {}, first, first + 20.0f), 0.0f);
  EXPECT_EQ(strongest_look(f.look, f.moment, {first + 8.0f}, first, first + 20.0f), 1.0f);
  // Deep into the longest run only the latest slots are looked at.
  f.moment.end = UINT32_MAX;
  // Sixteen million beats into the run. Floats of this size are one beat apart, so whole beats
  // like these are still exact.
  const float deep = 16.0f * 1e6f + 2.0f;
  EXPECT_EQ(swarm::swarm_look_weight(f.look, f.moment, {}, first + deep, 0.5f), 1.0f);
}

TEST(SwarmFrameTest, EarlyCuesWaitForTheRunAndLateOnesAreIgnored) {
  Fixture f;
  // Turns the chance looks off, so the weights below come from the cues alone.
  f.look.look_chance = 0.0f;
  const float first = 4.0f * kStartBar, end = 4.0f * f.moment.end;
  const auto weight = [&](std::vector<float> cues, float beat) {
    return swarm::swarm_look_weight(f.look, f.moment, cues, beat, 0.5f);
  };
  // The cue at beat 37 comes before the run starts at 40. Its look is held until beat 42 and has
  // full weight at 42.5.
  EXPECT_EQ(weight({first - 3.0f}, first + 1.99f), 0.0f);
  EXPECT_GT(weight({first - 3.0f}, first + 2.1f), 0.0f);
  EXPECT_EQ(weight({first - 3.0f}, first + 2.5f), 1.0f);
  // Three beats early still counted above; five beats early is dropped and not held back.
  EXPECT_EQ(strongest_look(f.look, f.moment, {first - 5.0f}, first - 8.0f, end + 8.0f), 0.0f);
  // The end is exclusive: a cue exactly on it gets no look, even in the beats after the run.
  EXPECT_EQ(strongest_look(f.look, f.moment, {end}, first, end + 16.0f), 0.0f);
  // A cue inside the run is not held back: it has full weight half a beat later.
  EXPECT_EQ(weight({first + 20.0f}, first + 20.5f), 1.0f);
}

TEST(SwarmFrameTest, DegenerateCamerasAndTemposFallBackToFixedValues) {
  Fixture down;
  // No height, no depth and no hover, so the pairs can differ only along the camera's right axis.
  down.look.area = {0.85f, 0.0f, 0.0f};
  down.look.hover = 0.0f;
  // The camera looks straight down, parallel to the up direction, so right cannot be derived from
  // the two and the fixed (1, 0, 0) takes its place.
  down.target = {0.0f, -3.5f, 0.0f};
  down.eye = {0.0f, 1.5f, 0.0f};
  const std::vector<ElemU> out = down.run();
  float widest = 0.0f;
  for (std::size_t i = 0; i < down.pairs(); ++i) {
    const Vec3 centre = math::transform_point(down.copy(out, i).m, {0.0f, 0.1f, 0.3f});
    EXPECT_NEAR(centre.z, 0.0f, 1e-5f) << i;  // the pairs spread along right = (1, 0, 0)
    EXPECT_LT(centre.y, 1.0f) << i;
    widest = std::max(widest, std::abs(centre.x));
  }
  // Without this the checks above would also pass with the pairs heaped on one point.
  EXPECT_GT(widest, 0.5f);

  Fixture still;
  still.clock.tempo = 0.0f;
  const std::vector<ElemU> at_zero = still.run();
  // A tempo of 0 has to act like 1, so no division by zero reaches the rows. A tempo of 2 gives
  // other rows, which shows that the tempo does matter here.
  still.clock.tempo = 1.0f;
  EXPECT_TRUE(same_rows(at_zero, still.run()));
  still.clock.tempo = 2.0f;
  EXPECT_FALSE(same_rows(at_zero, still.run()));
}

// A prepared face with eyes and a swarm, two frames of a run: the swarm
// copies the face's row and its eye rows as the preparation wrote them.
TEST(SwarmFrameTest, ThePreparedFaceIsCopiedWithItsEyeRows) {
  core::scene::FaceLook face;
  face.swarm = EyeSwarm{};
  face.swarm->pairs = 4;
  prep::ModelItem item = prep_faces::face_item(face);
  EyesLook eyes;
  eyes.left.iris = {-0.03f, 1.6f, 0.1f};
  eyes.right.iris = {0.03f, 1.6f, 0.1f};
  eyes.left.iris_radius = eyes.right.iris_radius = 0.011f;
  item.eyes = eyes;
  item.centre = {0.0f, 1.5f, 0.0f};
  item.scale = 0.5f;
  prep::CineScene scene;
  scene.model_items = {item};
  swarm::SwarmState state{.crop = swarm::SwarmCrop{}, .rows = {}};
  swarm::EyesMoment moment;
  moment.hash = 5;
  moment.level = 1.0f;
  moment.start = 2;
  moment.end = 10;
  std::vector<float> presences;
  // The run starts at bar 2. Bar 2.2 is 0.8 beats in, while the first pair is still building; by
  // bar 5 it is fully there.
  for (const float bar : {2.2f, 5.0f}) {
    const core::features::MusicFrame music = prep_music::music_at(bar * 2.0f, bar);
    std::vector<ElemU> rows;
    prep::prep_cine_scene(scene, music, rows);
    const std::size_t face_row = prep::model_row_index(scene, 0);
    const std::size_t first_eye = prep::first_eye_row(scene, 0);
    const std::size_t prepared = rows.size();
    // The face's two eye rows are the last of the prepared table, so what the swarm appends comes
    // directly after them.
    ASSERT_EQ(prepared, first_eye + 2);
    const std::optional<swarm::SwarmContext> context = prep::prep_face_view(scene, music, 16.0f / 9.0f);
    ASSERT_TRUE(context);
    swarm::swarm_frame(state, context, moment, {}, {music.time_s, 120.0f, music.beat}, rows);
    ASSERT_TRUE(state.rows.active);
    // Four copies and eight eye rows make 12.
    ASSERT_EQ(rows.size(), prepared + 12);
    EXPECT_EQ(state.rows.first_copy_row, prepared);
    for (std::size_t i = 0; i < 4; ++i) {
      const ElemU& copy = rows[prepared + i];
      EXPECT_EQ(copy.b, rows[face_row].b);
      for (std::size_t k = 0; k < 2; ++k) {
        // The copy's own entry is followed to its eyes, as a reader of the table would do, so this
        // also tests that the link is right.
        const ElemU& eye = rows[static_cast<std::size_t>(copy.l[3]) + k];
        EXPECT_EQ(eye.a, rows[first_eye + k].a);
        EXPECT_EQ(eye.b[3], static_cast<float>(prepared + i));
      }
    }
    presences.push_back(rows[prepared].lc[0][1]);
  }
  EXPECT_LT(presences[0], presences[1]);
  EXPECT_EQ(presences[1], 1.0f);
}

}  // namespace
