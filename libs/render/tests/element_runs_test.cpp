// The run schedule of element rigs, the face anchor and chain frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "element_rig_fixture.hpp"
#include "render/detail/cine/elements/runs.hpp"

namespace {

namespace el = render::cine::elements;
namespace math = render::frame::math;
using element_rig_fixture::meta_at;
using element_rig_fixture::part;
using el::Kind;

// Checks which parts of a rig are shown at which bars, then where they are placed. The rigs made
// here use automatic scheduling: auto_runs replays the schedule from bar 0 up to a given bar, and
// active_runs picks the runs that cover the clock. A fixed selector or a stored list takes the
// place of that schedule. The schedule depends on the seed, so tests compare whole lists or check
// bounds. The last tests cover the face anchor and the path frames, which need no rig.
el::ElementsRig rig_of(int parts, std::array<std::uint32_t, 2> runs = {4, 8},
                       std::array<std::uint32_t, 2> cooldown = {2, 8}, std::uint32_t max_live = 3) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.active = "auto";
  s.runs = runs;
  s.cooldown = cooldown;
  s.max_live = max_live;
  std::vector<el::RigPart> list;
  for (int k = 0; k < parts; ++k) list.push_back(part("p" + std::to_string(k), Kind::Floating, {meta_at({0, 0, 0})}));
  return element_rig_fixture::rig(s, std::move(list));
}

el::LiveLimit limit_of(std::uint32_t n) {
  // The limit is asked for bar by bar; this one ignores the bar. The number is captured by value,
  // as the function is used after this call has returned.
  return [n](std::uint32_t) { return n; };
}

std::size_t most_live(const std::vector<el::Run>& runs, std::uint32_t bars) {
  std::size_t most = 0;
  for (std::uint32_t b = 0; b <= bars; ++b)
    most = std::max<std::size_t>(most, std::ranges::count_if(runs, [b](const el::Run& r) { return r.start <= b && b < r.end; }));
  return most;
}

TEST(AutoRuns, ALiveLimitOfZeroActsAsOne) {
  const el::ElementsRig rig = rig_of(6, {4, 8}, {0, 2}, 0);
  const std::vector<el::Run> none = el::auto_runs(rig, 6, rig.seed, 300, limit_of(0));
  EXPECT_EQ(none, el::auto_runs(rig, 6, rig.seed, 300, limit_of(1)));
  // Two empty schedules would also be equal, so the list must be shown to hold runs.
  ASSERT_GT(none.size(), 10u);
  EXPECT_EQ(most_live(none, 300), 1u);
  // With a limit of 3 the same rig does overlap its runs, so it is the limit that kept them apart
  // above.
  EXPECT_GT(most_live(el::auto_runs(rig, 6, rig.seed, 300, limit_of(3)), 300), 1u);
}

// The two values may come in either order, and a length is at least one bar. So {4, 0} draws from
// 1 to 4, and {0, 0} gives 1.
TEST(AutoRuns, RunLengthsDrawFromTheRunsPair) {
  struct Case {
    std::array<std::uint32_t, 2> runs;
    std::set<float> lengths;
  };
  for (const Case& c : {Case{{4, 0}, {1, 2, 3, 4}}, Case{{3, 3}, {3}}, Case{{0, 0}, {1}}}) {
    // Eight parts with no cooldown and room for all of them give many runs. The comparison is
    // exact, so each length has to turn up at least once in 2000 bars.
    const el::ElementsRig rig = rig_of(8, c.runs, {0, 0}, 8);
    std::set<float> seen;
    for (const el::Run& r : el::auto_runs(rig, 8, rig.seed, 2000, limit_of(8))) seen.insert(r.end - r.start);
    EXPECT_EQ(seen, c.lengths) << c.runs[0] << " " << c.runs[1];
  }
}

// The first ready bar is drawn below the second value of the pair. With {2, 0} every part is ready
// at bar 0, and with {2, 8} the bars lie between 0 and 7.
TEST(AutoRuns, ReadyBarsDrawBelowTheLongerCooldown) {
  const el::ElementsRig quick = rig_of(12, {4, 8}, {2, 0});
  for (const std::uint32_t bar : el::run_ready_bars(quick, quick.seed, 12)) EXPECT_EQ(bar, 0u);
  const el::ElementsRig slow = rig_of(12, {4, 8}, {2, 8});
  const std::vector<std::uint32_t> ready = el::run_ready_bars(slow, slow.seed, 12);
  EXPECT_TRUE(std::ranges::all_of(ready, [](std::uint32_t b) { return b < 8; }));
  // Without this check, a draw that always gave 0 would pass.
  EXPECT_TRUE(std::ranges::any_of(ready, [](std::uint32_t b) { return b > 0; }));
  // A part is ready from its own bar on: at bar 3 the bars 3, 0 and 2 are ready, and 5 still has
  // to wait.
  EXPECT_EQ(el::ready_manifests(std::vector<std::uint32_t>{3, 0, 5, 2}, 3), (std::vector<std::size_t>{0, 1, 3}));
}

// There is only one part, so neighbours in the list are runs of the same part. With 2 bars shown
// and 5 of rest, starts lie at least 7 bars apart.
TEST(AutoRuns, APartRestsForItsCooldownBeforeItRunsAgain) {
  const el::ElementsRig rig = rig_of(1, {2, 2}, {5, 5}, 4);
  const std::vector<el::Run> runs = el::auto_runs(rig, 1, rig.seed, 400, limit_of(4));
  ASSERT_GT(runs.size(), 5u);
  for (std::size_t k = 1; k < runs.size(); ++k) EXPECT_GE(runs[k].start, runs[k - 1].end + 5.0f);
}

TEST(ActiveRuns, TheSelectorPicksThePartsShown) {
  el::ElementsRig rig = rig_of(3);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string active;
    std::vector<el::Run> want;
  };
  // Names must match exactly, capitals included, so P1 finds nothing. An unknown name shows no
  // part and is not an error. Chosen parts run from bar 0 without end.
  for (const Case& c : {Case{"all", {{0, 0, inf}, {1, 0, inf}, {2, 0, inf}}}, Case{"none", {}},
                        Case{"p1", {{1, 0, inf}}}, Case{"P1", {}}, Case{"nobody", {}}}) {
    // The selector is read at each call, so the rig need not be built again.
    rig.settings.active = c.active;
    EXPECT_EQ(el::active_runs(rig, 12.5f), c.want) << c.active;
  }
}

TEST(ActiveRuns, AStoredListIsFollowedAndPartsPastTheRigDropped) {
  el::ElementsRig rig = rig_of(2);
  // All three runs cover bar 4.5, but the rig has only parts 0 and 1, so the run of part 5 must be
  // dropped.
  rig.stored_runs = std::vector<el::Run>{{0, 1, 5}, {5, 2, 9}, {1, 4, 6}};
  EXPECT_EQ(el::active_runs(rig, 4.5f), (std::vector<el::Run>{{0, 1, 5}, {1, 4, 6}}));
  // Bar 6 is the end of part 1's run, which is no longer included.
  EXPECT_TRUE(el::active_runs(rig, 6.0f).empty());
}

TEST(ActiveRuns, ABarBeforeTheMusicShowsNothing) {
  const el::ElementsRig rig = rig_of(4, {4, 8}, {0, 0});
  // Bar 0 alone is replayed, and its run starts after the clock.
  ASSERT_LE(el::auto_runs(rig, 4, rig.seed, 0, limit_of(3)).size(), 1u);
  EXPECT_TRUE(el::active_runs(rig, -2.0f).empty());
}

// The replay goes bar by bar, so its length has to be bounded whatever the clock says.
TEST(ActiveRuns, AHugeClockReplaysOnlyUpToTheLastReplayedBar) {
  const el::ElementsRig rig = rig_of(3, {4, 8}, {0, 2});
  const std::vector<el::Run> all = el::auto_runs(rig, 3, rig.seed, std::numeric_limits<std::uint32_t>::max(), limit_of(3));
  ASSERT_FALSE(all.empty());
  EXPECT_LE(all.back().start, static_cast<float>(el::kLastReplayedBar));
  // The last run must also start near the bound, which shows that the replay did not stop early.
  EXPECT_GT(all.back().start, static_cast<float>(el::kLastReplayedBar) - 100.0f);
  // Neither value fits a 32-bit bar number, and C++ leaves such a conversion undefined. Every
  // replayed run has ended long before these clocks, so nothing is shown.
  for (const float bar : {std::numeric_limits<float>::infinity(), 1e12f})
    EXPECT_TRUE(el::active_runs(rig, bar).empty()) << bar;
}

TEST(FaceAnchor, TheFirstRowWithItsWireOnPlacesTheFace) {
  // With no rows at all, a fixed default place is used.
  EXPECT_EQ(el::face_anchor({}).centre, (math::Vec3{0.0f, 0.35f, -0.4f}));
  EXPECT_EQ(el::face_anchor({}).nose, (math::Vec3{0.0f, 0.35f, -0.3f}));
  EXPECT_FLOAT_EQ(el::face_anchor({}).size, 0.11f);

  std::vector<render::cine::ElemU> rows(3);
  rows[0].u = {0, 0, 0, 0.99f};  // not quite on
  rows[1].m = math::kIdentity;
  rows[1].m.c[3] = {1.0f, 2.0f, 0.0f, 1.0f};
  // The first three values are a point in the model's own frame and the last one switches the wire
  // on. Moved by the matrix, the point gives the nose at (1, 2, 0.1).
  rows[1].u = {0.0f, 0.0f, 0.1f, 1.0f};
  rows[1].t = {0, 0, 0, 0.4f};
  // This row is on as well, but the search has already ended at row 1.
  rows[2].u = {5, 5, 5, 1.0f};
  const el::FaceAnchor tall = el::face_anchor(rows);
  EXPECT_EQ(tall.nose, (math::Vec3{1.0f, 2.0f, 0.1f}));
  // Up runs from the nose to the moved head point: (1, 3, 0) minus (1, 2, 0.1).
  const math::Vec3 up = math::normalize_or(math::Vec3{0.0f, 1.0f, -0.1f}, {});
  EXPECT_NEAR(tall.centre.y, 2.0f + 0.19f * up.y, 1e-5f);
  EXPECT_NEAR(tall.centre.z, 0.1f + 0.19f * up.z, 1e-5f);
  // Half the wire height of 0.4.
  EXPECT_FLOAT_EQ(tall.size, 0.2f);

  rows[1].t[3] = 0.0f;  // no wire height: the head point itself
  const el::FaceAnchor flat = el::face_anchor(rows);
  EXPECT_EQ(flat.centre, (math::Vec3{1.0f, 3.0f, 0.0f}));
  // Without a height, the size comes from the distance between nose and head point, about 1.005,
  // times 1.05.
  EXPECT_NEAR(flat.size, math::length({0.0f, 1.0f, -0.1f}) * 1.05f, 1e-6f);
}

TEST(PathFrames, FramesRunAlongThePathAndFaceTheCamera) {
  const math::Vec3 eye{0, 0, 10};
  const std::vector<math::Vec3> one{{1, 2, 3}};
  const std::vector<float> value{0.5f, 0.25f, 1.0f};
  const auto lone = el::path_frames(one, 1, eye, value);
  ASSERT_EQ(lone.size(), 1u);
  // A single point gives no direction, so the tangent falls back to +x.
  EXPECT_EQ(lone[0].tangent, (math::Vec3{1, 0, 0}));
  EXPECT_FLOAT_EQ(lone[0].value, 0.5f);

  const std::vector<math::Vec3> line{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}};
  const auto frames = el::path_frames(line, 3, eye, value);
  for (const el::PathFrame& f : frames) {
    // The points advance along +x, but the tangent points back toward the start of the path.
    EXPECT_EQ(f.tangent, (math::Vec3{-1, 0, 0}));
    // The eye is off to the side for the later points, yet the normal stays exactly +z: the part
    // of the view direction along the path is taken out.
    EXPECT_EQ(f.normal, (math::Vec3{0, 0, 1}));
  }
  EXPECT_FLOAT_EQ(frames[2].value, 1.0f);
  // Seen along its own line the normal falls back to up.
  EXPECT_EQ(el::path_frames(line, 3, {10, 0, 0}, value)[1].normal, (math::Vec3{0, 1, 0}));
}

}  // namespace
