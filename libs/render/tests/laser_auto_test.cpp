// The automatic lasers: which wire dots become roots and twins, when fires
// fall, the cue list, and where the beams point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/detail/cine/prep/laser_auto.hpp"

namespace {

namespace laser = render::cine::prep::laser_auto;
using laser::AutoLaserSettings;
using laser::Cand;
using laser::Vec3;
using render::wire::WireInst;
using render::wire::WireKind;

// The anchor at the origin with head height 1, so model positions are rel.
const laser::Anchor kUnit{{0.0f, 0.0f, 0.0f}, 1.0f};

// Packs a dot the way the wire list stores it: both ends at the same point, the kind as a float in
// b.w, and the region in steps of 16 in na.w, so region 2 is stored as 32.5. The default normal
// faces +z.
WireInst dot_at(Vec3 p, Vec3 normal = {0.0f, 0.0f, 1.0f}, float region = 0.0f,
                WireKind kind = WireKind::Dot) {
  WireInst w;
  w.a = {p.x, p.y, p.z, 3.0f};
  w.b = {p.x, p.y, p.z, static_cast<float>(kind)};
  w.na = {normal.x, normal.y, normal.z, region * 16.0f + 0.5f};
  return w;
}

// The twin index 0 means nothing while has_twin is false; a test that wants a twin sets both
// fields.
Cand cand_at(Vec3 p) { return {false, 0, p, {0.0f, 0.0f, 1.0f}}; }

// Equal pairs such as {2, 2} leave a run just one possible length, so the expected bars can be
// written down without knowing what the seed draws. Fields not set here keep their defaults.
AutoLaserSettings runs(std::array<std::uint32_t, 2> on, std::array<std::uint32_t, 2> off, float rate) {
  AutoLaserSettings s;
  s.on_bars = on;
  s.off_bars = off;
  s.rate = rate;
  s.automatic = true;
  s.seed = 7;
  return s;
}

// Keeps the order of the fires, so comparing the result checks the newest-first order and the
// number of fires as well as the beats.
std::vector<double> beats_of(const std::vector<laser::Fire>& fires) {
  std::vector<double> out;
  for (const laser::Fire& f : fires) out.push_back(f.beat);
  return out;
}

TEST(LaserCandidatesTest, ExclusionZonesAndRegions) {
  // 32 dots at each point: weights below 1 thin a lone dot by its id, a
  // cluster keeps some unless the point itself is excluded.
  struct Case {
    const char* what;
    Vec3 rel;
    float region;
    bool kept;
  };
  // Many rows come in pairs that change one coordinate to bracket a limit: y = -0.96 is cut and
  // -0.94 is kept, and at the chin x = 0.19 is cut and 0.21 is kept. Moving a zone's limit past
  // either value fails the named row.
  const Case cases[] = {
      {"below the chin", {0.5f, -0.96f, 0.0f}, 0.0f, false},
      {"just above it", {0.5f, -0.94f, 0.0f}, 0.0f, true},
      {"front of the face", {0.24f, 0.0f, 0.0f}, 0.0f, false},
      {"behind the front", {0.24f, 0.0f, -0.43f}, 0.0f, true},
      {"centre strip", {0.1f, 0.35f, -0.44f}, 0.0f, false},
      {"above the strip", {0.1f, 0.6f, -0.44f}, 0.0f, true},
      {"chin", {0.19f, -0.5f, -0.44f}, 0.0f, false},
      {"beside the chin", {0.21f, -0.5f, -0.44f}, 0.0f, true},
      {"left eye", {-0.21f, 0.195f, -0.1f}, 0.0f, false},
      {"right eye", {0.3f, 0.25f, -0.3f}, 0.0f, false},
      {"beyond the eye", {0.45f, 0.195f, -0.24f}, 0.0f, true},
      {"back of the head", {0.0f, 0.0f, -0.9f}, 0.0f, true},
      {"region 1", {0.5f, 0.0f, 0.0f}, 1.0f, false},
      {"region 2", {0.5f, 0.0f, 0.0f}, 2.0f, false},
      {"region 5", {0.5f, 0.0f, 0.0f}, 5.0f, false},
      {"region 3", {0.5f, 0.0f, 0.0f}, 3.0f, true},
  };
  for (const Case& c : cases) {
    std::vector<WireInst> items(32, dot_at(c.rel, {1.0f, 0.0f, 0.0f}, c.region));
    // Asks only whether some dot survives, because how many of the 32 are thinned away depends on
    // their ids.
    EXPECT_EQ(!laser::laser_candidates(items, kUnit).empty(), c.kept) << c.what;
  }
}

TEST(LaserCandidatesTest, OnlyDotsAreRootsMeasuredFromTheAnchor) {
  const Vec3 side{0.5f, 0.0f, 0.0f};
  const std::vector<WireInst> segments(8, dot_at(side, {1.0f, 0.0f, 0.0f}, 0.0f, WireKind::Segment));
  EXPECT_TRUE(laser::laser_candidates(segments, kUnit).empty());
  // Moved and scaled with its anchor, the same point is a side root again.
  const laser::Anchor moved{{1.0f, 2.0f, 3.0f}, 2.0f};
  // The anchor's offset is taken off and the rest divided by its head height: (2 - 1) / 2 = 0.5,
  // and 0 for y and z, which is the side point again. The zero normal is deliberate.
  const std::vector<WireInst> dots{dot_at({2.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f})};
  const std::vector<Cand> cands = laser::laser_candidates(dots, moved);
  ASSERT_EQ(cands.size(), 1u);
  // Normalising a zero vector would divide by zero, so such a dot gets +z as its normal.
  EXPECT_EQ(cands[0].normal, (Vec3{0.0f, 0.0f, 1.0f}));  // a degenerate normal
  EXPECT_FALSE(cands[0].has_twin);
}

TEST(LaserCandidatesTest, ThinsToAboutTheCapTheSameWayEveryBuild) {
  // 1,500 side dots on a ring around the head.
  std::vector<WireInst> items;
  for (int i = 0; i < 1500; ++i) {
    // 1500 steps of 0.0042 make 6.3 radians, just over one full turn. The ring is centred on x =
    // 0.3, so x runs from -0.1 to 0.7, and it stays behind the face at z = -0.5.
    const float a = static_cast<float>(i) * 0.0042f;
    items.push_back(dot_at({0.3f + 0.4f * std::cos(a), 0.7f * std::sin(a), -0.5f}, {1.0f, 0.0f, 0.0f}));
  }
  const std::vector<Cand> first = laser::laser_candidates(items, kUnit);
  EXPECT_LE(first.size(), 256u);
  // The lower limit catches thinning that throws away far more than the cap of 256 asks for.
  EXPECT_GT(first.size(), 180u);
  // Equality covers the order as well as the choice. Twins and fires refer to candidates by index,
  // so a list that changed between builds would move beams to other roots.
  EXPECT_EQ(laser::laser_candidates(items, kUnit), first);
}

// The mirror point has x negated. Root 0 at 0.5 mirrors to -0.5, 0.03 from root 2. Root 1 mirrors
// to 0.4, and the nearest root there, at 0.07, is 0.33 away, which is too far to be a twin.
TEST(LaserCandidatesTest, TwinsAreTheNearestRootToTheMirrorPoint) {
  const std::vector<WireInst> items{
      dot_at({0.5f, 0.0f, -0.5f}),    // 0: its mirror has root 2 nearest
      dot_at({-0.4f, 0.6f, -0.5f}),   // 1: nothing near its mirror
      dot_at({-0.53f, 0.0f, -0.5f}),  // 2: root 0 lies 0.03 from its mirror
      dot_at({0.07f, 0.6f, -0.5f}),   // 3: on the centre plane
      dot_at({-0.07f, 0.6f, -0.5f}),  // 4: the mirror of 3, still central
  };
  const std::vector<Cand> cands = laser::laser_candidates(items, kUnit);
  // All five dots must survive, because the checks below use a dot's place in items as its index
  // in cands, and twin is an index into cands too.
  ASSERT_EQ(cands.size(), 5u);
  EXPECT_TRUE(cands[0].has_twin);
  EXPECT_EQ(cands[0].twin, 2u);
  EXPECT_FALSE(cands[1].has_twin);
  EXPECT_TRUE(cands[2].has_twin);
  EXPECT_EQ(cands[2].twin, 0u);
  // Roots 3 and 4 are exact mirrors of each other, yet x = 0.07 counts as central, and central
  // roots get no twin.
  EXPECT_FALSE(cands[3].has_twin);
  EXPECT_FALSE(cands[4].has_twin);
}

TEST(LaserFiresTest, RunsOfOnAndOffBarsFireOnTheirDownbeats) {
  // On (2, 2) and off (1, 1) at rate 0: bars 0-1 on, 2 off, 3-4 on, 5 off, ...
  const AutoLaserSettings s = runs({2, 2}, {1, 1}, 0.0f);
  const std::vector<Cand> cands{cand_at({0.5f, 0.0f, -0.5f})};
  struct Case {
    double beat;
    std::vector<double> newest;
  };
  // A cycle is 3 bars, or 12 beats, so the on bars start at 0, 4, 12, 16, 24 and 28. At beat 13
  // the off bar at 8 is missing from the list. At beat 30 six fires have passed but only the
  // newest four are returned.
  const Case cases[] = {
      {0.0, {0.0}},
      {5.0, {4.0, 0.0}},
      {13.0, {12.0, 4.0, 0.0}},
      {30.0, {28.0, 24.0, 16.0, 12.0}},
  };
  for (const Case& c : cases) EXPECT_EQ(beats_of(laser::fires(s, {}, cands, c.beat, 120.0f)), c.newest) << c.beat;
}

TEST(LaserFiresTest, ASingleCandidateAlwaysFiresAloneFromIndexZero) {
  AutoLaserSettings s = runs({8, 8}, {1, 1}, 1.0f);
  s.single = 0.0f;
  const std::vector<Cand> cands{cand_at({0.5f, 0.0f, -0.5f})};
  // Steps of half a beat are exact in a double. The 128 calls cover 16 bars, so they pass through
  // on and off bars.
  for (double beat = 0.0; beat < 64.0; beat += 0.5)
    for (const laser::Fire& f : laser::fires(s, {}, cands, beat, 128.0f)) {
      EXPECT_EQ(f.root, 0u);
      // One candidate without a twin leaves nothing to pair, so both must stay false even with
      // single set to 0.
      EXPECT_FALSE(f.both);
      EXPECT_FALSE(laser::laser_beams(f, cands, kUnit).has_twin);
      // The drawn lead may not fall below the lower end of its range, and band takes the values 0
      // to 2.
      EXPECT_GE(f.lead, s.lead[0]);
      EXPECT_LE(f.band, 2u);
    }
}

TEST(LaserFiresTest, CuesMergeWithScheduledBeatsAndFireOnDemand) {
  const AutoLaserSettings s = runs({2, 2}, {1, 1}, 0.0f);
  const std::vector<Cand> cands{cand_at({0.5f, 0.0f, -0.5f})};
  const std::vector<double> on_beat{4.0};
  // The cue at beat 4 meets the scheduled downbeat of bar 1. They become one fire marked
  // on_demand, not two fires on the same beat.
  const std::vector<laser::Fire> merged = laser::fires(s, on_beat, cands, 4.0, 120.0f);
  ASSERT_EQ(beats_of(merged), (std::vector<double>{4.0, 0.0}));
  EXPECT_TRUE(merged[0].on_demand);
  EXPECT_FALSE(merged[1].on_demand);
  // Age counts from the beat of the fire, not from the start of its lead, so it is 0 at beat 4
  // itself.
  EXPECT_FLOAT_EQ(merged[0].age, 0.0f);

  // Beat 9 lies in the off bar: the cue alone fires there.
  const std::vector<double> off_beat{9.0};
  const std::vector<laser::Fire> alone = laser::fires(s, off_beat, cands, 9.0, 120.0f);
  // The cue adds to the schedule without replacing it: the downbeats at 4 and 0 are still listed
  // behind it.
  ASSERT_EQ(beats_of(alone), (std::vector<double>{9.0, 4.0, 0.0}));
  EXPECT_TRUE(alone[0].on_demand);
}

TEST(LaserFiresTest, AFireShowsOnceItsCrackLeads) {
  AutoLaserSettings s = runs({2, 2}, {1, 1}, 0.0f);
  s.lead = {0.5f, 0.5f};  // a beat at 120 bpm
  const std::vector<Cand> cands{cand_at({0.5f, 0.0f, -0.5f})};
  // Beat 4 is one beat away, exactly the lead of 0.5 s, and the limit is inclusive, so it is
  // already listed.
  EXPECT_EQ(beats_of(laser::fires(s, {}, cands, 3.0, 120.0f)), (std::vector<double>{4.0, 0.0}));
  // Before its beat a fire has a negative age in seconds: (3 - 4) beats * 0.5 s per beat = -0.5.
  EXPECT_FLOAT_EQ(laser::fires(s, {}, cands, 3.0, 120.0f)[0].age, -0.5f);
  // At 2.9 the fire is 1.1 beats, or 0.55 s, away, more than its lead, so it is not yet listed.
  EXPECT_EQ(beats_of(laser::fires(s, {}, cands, 2.9, 120.0f)), (std::vector<double>{0.0}));
}

TEST(LaserFiresTest, NothingWithoutAutomationCandidatesOrAFiniteClock) {
  const AutoLaserSettings s = runs({2, 2}, {1, 1}, 0.5f);
  const std::vector<Cand> cands{cand_at({0.5f, 0.0f, -0.5f})};
  // Each check below spoils one input and keeps the others usable, so an empty result can be
  // blamed on that input alone.
  AutoLaserSettings off = s;
  off.automatic = false;
  EXPECT_TRUE(laser::fires(off, {}, cands, 8.0, 120.0f).empty());
  EXPECT_TRUE(laser::fires(s, {}, {}, 8.0, 120.0f).empty());
  EXPECT_TRUE(laser::fires(s, {}, cands, -3.0, 120.0f).empty());
  const double inf = std::numeric_limits<double>::infinity();
  // Infinities and NaN have no bar number, and converting them to an integer would be undefined,
  // so they must be turned away before the beat is used.
  for (double beat : {std::nan(""), inf, -inf}) EXPECT_TRUE(laser::fires(s, {}, cands, beat, 120.0f).empty()) << beat;
  EXPECT_TRUE(laser::fires(s, {}, cands, 8.0, std::nanf("")).empty());
  // An unknown tempo of 0 counts as 1 beat per minute.
  EXPECT_FALSE(laser::fires(s, {}, cands, 8.0, 0.0f).empty());
}

TEST(LaserFiresTest, DirectedFiresEveryDownbeat) {
  // One bar on and eight off would leave the bars from 1 to 8 silent. The fires at 8, 12 and 16
  // therefore show that directed overrides the cycle. The limit of four still holds, so beats 4
  // and 0 are gone.
  AutoLaserSettings s = runs({1, 1}, {8, 8}, 0.0f);
  s.directed = true;
  const std::vector<Cand> cands{cand_at({0.5f, 0.0f, -0.5f})};
  EXPECT_EQ(beats_of(laser::fires(s, {}, cands, 21.0, 120.0f)), (std::vector<double>{20.0, 16.0, 12.0, 8.0}));
}

TEST(LaserRunTest, RunsFollowTheCycles) {
  const AutoLaserSettings s = runs({2, 2}, {1, 1}, 0.0f);
  using Run = std::optional<std::pair<std::int64_t, std::int64_t>>;
  // A run is a half-open pair of bars, so {0, 2} covers bars 0 and 1, and bar 2 is off. Each bar
  // of a run reports the whole run, and a bar before 0 has none.
  const std::pair<std::int64_t, Run> cases[] = {
      {-1, std::nullopt}, {0, Run{{0, 2}}}, {1, Run{{0, 2}}}, {2, std::nullopt},
      {3, Run{{3, 5}}},   {4, Run{{3, 5}}}, {5, std::nullopt}, {6, Run{{6, 8}}},
  };
  for (const auto& [bar, run] : cases) EXPECT_EQ(laser::laser_run_at(bar, s), run) << bar;
  AutoLaserSettings directed = s;
  directed.directed = true;
  // Bar 2 is off in the cycle above, but when directed each bar is a run of its own, so it reports
  // {2, 3}.
  EXPECT_EQ(laser::laser_run_at(2, directed), (Run{{2, 3}}));
  AutoLaserSettings off = s;
  off.automatic = false;
  EXPECT_EQ(laser::laser_run_at(0, off), std::nullopt);
}

TEST(LaserCuesTest, AscendingWithoutDuplicatesKeepingTheHighest) {
  std::vector<double> cues;
  laser::push_laser_cue(cues, 8.0);
  laser::push_laser_cue(cues, 3.0);
  laser::push_laser_cue(cues, 8.0);
  EXPECT_EQ(cues, (std::vector<double>{3.0, 8.0}));
  cues.clear();
  // Pushes 74 down to 10. The list holds at most 64 cues, so the last push, 10, is the lowest and
  // is the one left out; 11 to 74 remain.
  for (int i = 64; i >= 0; --i) laser::push_laser_cue(cues, 10.0 + i);  // 65 distinct, lowest last
  ASSERT_EQ(cues.size(), 64u);
  EXPECT_EQ(cues.front(), 11.0);
  EXPECT_EQ(cues.back(), 74.0);
}

TEST(LaserBeamTest, BeamsStayOffTheFaceAndSteerByRoot) {
  struct Case {
    const char* what;
    Vec3 rel;
    Vec3 normal;
  };
  const Case cases[] = {
      {"crown, centre line", {0.0f, 0.6f, -0.3f}, {0.0f, 0.0f, 1.0f}},
      {"forehead, centre line, facing down", {0.05f, 0.3f, -0.2f}, {0.0f, -1.0f, 0.2f}},
      {"left side", {-0.5f, 0.0f, -0.4f}, {1.0f, 0.0f, 1.0f}},
      {"right side facing in", {0.5f, 0.1f, -0.6f}, {-1.0f, 0.0f, 0.0f}},
      {"below the mouth", {0.2f, -0.7f, -0.3f}, {0.0f, 1.0f, 0.0f}},
      {"degenerate", {0.0f, 0.25f, -0.45f}, {0.0f, 0.0f, 0.0f}},
  };
  // The jitters move x and y in opposite directions by up to 0.25, so the limits below must hold
  // after jitter, not just for the bare direction.
  const Vec3 jitters[] = {{0.0f, 0.0f, 0.0f}, {0.25f, -0.25f, 0.0f}, {-0.25f, 0.25f, 0.0f}};
  for (const Case& c : cases)
    for (const Vec3& j : jitters) {
      const Vec3 steered = laser::steer_beam(c.rel, c.normal, j);
      const Vec3 d = laser::beam_direction(c.rel, c.normal, j);
      // The face looks toward +z and the back of the head lies at negative z, so a z of at most 0
      // keeps the beam from crossing the front of the face.
      EXPECT_LE(d.z, 0.0f) << c.what;
      EXPECT_NEAR(render::frame::math::length(d), 1.0f, 1e-5f) << c.what;
      // Roots farther than 0.08 from the centre must fire outward on their own side, even when the
      // normal points inward as in "right side facing in". Central roots have no side to take and
      // must fire upward, even when the normal faces down.
      if (std::abs(c.rel.x) > 0.08f) {
        EXPECT_GE(std::abs(steered.x), 0.6f) << c.what;
        EXPECT_EQ(std::signbit(steered.x), std::signbit(c.rel.x)) << c.what;
      } else {
        EXPECT_GE(steered.y, 0.85f) << c.what;
      }
      // This overlaps the side rule: the root at (0.2, -0.7) must fire outward and also not
      // upward, since a rising beam would cross the face.
      if (c.rel.y <= -0.6f && std::abs(c.rel.x) < 0.3f) {
        EXPECT_LE(steered.y, 0.0f) << c.what;
      }
    }
}

TEST(LaserBeamTest, TwinsFireOnlyWhenTheFireSaysBoth) {
  Cand a = cand_at({0.5f, 0.0f, -0.5f});
  Cand b = cand_at({-0.5f, 0.0f, -0.5f});
  a.has_twin = true;
  // The twin is an index into cands, so b must be the second element there. Only a names a twin,
  // because laser_beams looks up the twin of the fire's root.
  a.twin = 1;
  const std::vector<Cand> cands{a, b};
  laser::Fire fire{.root = 0, .seed = 0.3f, .both = true};
  const laser::FireBeams both = laser::laser_beams(fire, cands, kUnit);
  ASSERT_TRUE(both.has_twin);
  EXPECT_EQ(both.twin_position, b.position);
  // The pair opens outward: the root at x = 0.5 never aims left and its twin at x = -0.5 never
  // aims right.
  EXPECT_GE(both.beam.x, 0.0f);
  EXPECT_LE(both.twin_beam.x, 0.0f);
  fire.both = false;
  // The root still has its twin here, so the fire's both flag alone decides whether it is used.
  EXPECT_FALSE(laser::laser_beams(fire, cands, kUnit).has_twin);
  // A seed that is not a number jitters as seed 0 does.
  fire.seed = std::nanf("");
  laser::Fire zero = fire;
  zero.seed = 0.0f;
  // NaN never equals itself, so this comparison also fails if the seed leaks into the beam as NaN.
  EXPECT_EQ(laser::laser_beams(fire, cands, kUnit).beam, laser::laser_beams(zero, cands, kUnit).beam);
}

}  // namespace
