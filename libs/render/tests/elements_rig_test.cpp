// Element rigs (centres, groups, links, sizes, the gear record and seed) and
// the travel spark list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "core/splitmix.hpp"
#include "render/detail/cine/elements/rig.hpp"
#include "render/detail/cine/elements/travel_sparks.hpp"

namespace {

namespace el = render::cine::elements;
using el::Group;
using el::Kind;
using el::RigPart;
using el::SubMesh;

// A part of `kind` with one movable sub-mesh at each point.
RigPart part_at(Kind kind, const std::vector<el::Point>& points) {
  // The sub-meshes are named m0, m1 and so on and have no axis. An empty point list gives a part
  // without sub-meshes, which some tests use as a filler or to check the defaults.
  RigPart part;
  part.kind = kind;
  for (std::size_t i = 0; i < points.size(); ++i) part.sub_meshes.push_back({"m" + std::to_string(i), points[i], {}, true});
  return part;
}

// Builds with owner 3, default settings and a seed input of 0, so a test that uses it varies just
// the parts and the model frame.
el::ElementsRig rig_of(std::vector<RigPart> parts, el::ModelFrame frame = {}) {
  return el::build_elements_rig(3, {}, std::move(parts), 0, frame);
}

// A floating part whose sub-meshes lie far enough apart gets one group for each. Too small a
// spread, a sub-mesh that cannot move, or a single sub-mesh leaves one group for the whole part,
// and attached and chain parts get none.
TEST(ElementsRig, PartsBreakIntoGroupsWhenSpreadAndMovable) {
  const std::vector<el::Point> apart{{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}};
  const std::vector<el::Point> close{{-0.4f, 0, 0}, {0, 0, 0}, {0.4f, 0, 0}};
  const std::vector<el::Point> one_point{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  RigPart pinned = part_at(Kind::Floating, apart);
  // One sub-mesh that cannot move is enough to hold the whole part together, even with the spacing
  // that otherwise gives three groups.
  pinned.sub_meshes[1].movable = false;
  RigPart axis = part_at(Kind::Floating, close);
  axis.sub_meshes[2].axis = el::Point{1, 0, 0};
  const struct {
    const char* what;
    RigPart part;
    std::vector<std::uint64_t> ids;
  } cases[] = {
      {"three apart", part_at(Kind::Floating, apart), {64, 65, 66}},
      {"extent 0.4", part_at(Kind::Floating, close), {64}},
      {"at one point", part_at(Kind::Eye, one_point), {64}},
      {"one not movable", pinned, {64}},
      {"a single sub-mesh", part_at(Kind::Floating, {{5, 0, 0}}), {64}},
      {"attached", part_at(Kind::Attached, apart), {}},
      {"chain", part_at(Kind::Chain, apart), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Part 1 of the rig, so the ids start at 64.
    const el::ElementsRig rig = rig_of({part_at(Kind::Attached, {}), c.part});
    std::vector<std::uint64_t> ids;
    // A group's id is 64 times the part's index plus its place in the part, so part 1 gives 64, 65
    // and 66, while the same part at index 0 gives 0, 1 and 2.
    for (const Group& g : rig.groups[1]) ids.push_back(g.id);
    EXPECT_EQ(ids, c.ids);
  }
  const el::ElementsRig spread = rig_of({part_at(Kind::Floating, apart)});
  ASSERT_EQ(spread.groups[0].size(), 3u);
  // A split group holds one sub-mesh and takes that sub-mesh's point as its centre. With no axis
  // given it turns about z.
  EXPECT_EQ(spread.groups[0][2], (Group{{2}, 2, {2, 0, 0}, {0, 0, 1}}));
  const el::ElementsRig whole = rig_of({axis});
  ASSERT_EQ(whole.groups[0].size(), 1u);
  EXPECT_EQ(whole.groups[0][0], (Group{{0, 1, 2}, 0, {0, 0, 0}, {1, 0, 0}})) << "the first axis given";
}

TEST(ElementsRig, CentresAndSizesAreMeasuredInTheModelFrame) {
  RigPart pivoted = part_at(Kind::Floating, {{9, 9, 9}});
  pivoted.pivot = el::Point{3, 2, 1};
  pivoted.size = 4.0f;
  const el::ElementsRig rig = rig_of({pivoted, part_at(Kind::Floating, {{1, 0, 0}, {3, 0, 0}}), part_at(Kind::Eye, {})},
                                     {{1, 0, 1}, 2.0f});
  // The pivot is moved into the frame by subtracting the frame's centre and dividing by its size:
  // (3-1)/2, (2-0)/2, (1-1)/2 gives 1, 1, 0. The sub-mesh at 9, 9, 9 plays no part once a pivot is
  // set.
  EXPECT_EQ(rig.centres[0], (el::Point{1, 1, 0}));
  // The mean of x 1 and 3 is used as it is: unlike a pivot, sub-mesh points are not shifted or
  // scaled by the frame. A part with no sub-meshes falls back to the origin.
  EXPECT_EQ(rig.centres[1], (el::Point{2, 0, 0})) << "the mean of the sub-meshes";
  EXPECT_EQ(rig.centres[2], (el::Point{0, 0, 0}));
  EXPECT_EQ(rig.part_sizes, (std::vector<float>{2.0f, 0.0f, 0.0f}));
  EXPECT_EQ(rig.owner, 3u);

  core::elements::Elements settings;
  settings.hover = 0.5f;
  // The hover and part sizes are divided by the frame's size, so a size of 0 needs a floor to keep
  // them and the pivot centre finite.
  const el::ElementsRig zero = el::build_elements_rig(std::nullopt, settings, {pivoted}, 0, {{0, 0, 0}, 0.0f});
  EXPECT_EQ(zero.hover, 0.5f / 0.000001f) << "a size of 0 counts as 0.000001";
  EXPECT_EQ(zero.part_sizes[0], 4.0f / 0.000001f);
  EXPECT_TRUE(std::isfinite(zero.centres[0][0]));
}

TEST(ElementsRig, ChainLinksComeFromTheSubMeshNames) {
  // The number is the run of digits after the last "link_", so link_4_link_7 gives 7 and 12b stops
  // at 12. No digits gives 0, and so does a value too big for 32 bits: 4294967296 is not cut to
  // the maximum.
  const struct {
    const char* name;
    std::uint32_t number;
  } names[] = {{"link_0", 0},           {"link_3", 3},           {"ring_link_12b", 12}, {"link_4_link_7", 7},
               {"link_", 0},            {"ring", 0},             {"link_x9", 0},        {"link_4294967295", 4294967295u},
               {"link_4294967296", 0},  {"chain_link_0007", 7}};
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(el::parse_link_number(c.name), c.number);
  }
  // Every sub-mesh sits at the same default point, as link numbers depend on the names alone.
  auto chain = [](std::vector<std::string> names) {
    RigPart part = part_at(Kind::Chain, std::vector<el::Point>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) part.sub_meshes[i].name = names[i];
    return part;
  };
  RigPart floating = chain({"link_5"});
  floating.kind = Kind::Floating;
  const el::ElementsRig rig = rig_of({chain({"link_0", "link_1", "link_3"}), chain({"ring_link_12b"}),
                                      chain({"bead", "clasp"}), floating, chain({"link_4294967295"})});
  // The link count is the highest number plus one, so 0, 1, 3 gives 4 despite the gap. Names
  // without a number count as 0 and give 1, as does the floating part, whose link_5 is ignored.
  // For 4294967295 the sum would wrap to 0, so the count stays at the maximum.
  EXPECT_EQ(rig.links, (std::vector<std::uint32_t>{4, 13, 1, 1, 4294967295u}));
  EXPECT_EQ(rig.link_numbers[0], (std::vector<std::uint32_t>{0, 1, 3}));
  EXPECT_TRUE(rig.link_numbers[3].empty()) << "only chain parts have link numbers";
}

TEST(ElementsRig, TheGearRecordAndSeedFollowTheSettings) {
  core::elements::Elements settings;
  settings.assemble_beats = 3.5f;
  settings.spin = 10.0f;
  settings.disco = 0.25f;
  settings.seed = 99;
  // Any entry will do here: it makes the behaviours non-empty, so that a build which failed to
  // copy them would not match the expected record.
  settings.behaviours["glow"] = json::Value(true);
  const el::ElementsRig rig = el::build_elements_rig(std::nullopt, settings, {}, 1234, {});
  // The expected record starts from the default gear and takes over the settings field by field.
  // Comparing whole records also catches a change to a field that should have kept its default.
  core::gear::Gear expected = core::gear::default_gear();
  expected.assemble_beats = 3.5f;
  expected.snap = settings.snap;
  expected.flight = settings.flight;
  expected.overshoot = settings.overshoot;
  expected.spin = 10.0f;
  expected.hover = settings.hover;
  expected.hover_rate = settings.hover_rate;
  expected.emissive = settings.emissive;
  expected.disco = 0.25f;
  expected.behaviours = settings.behaviours;
  // Lasers are set to 0 whatever the default gear holds.
  expected.lasers = 0.0f;
  EXPECT_EQ(rig.gear, expected);
  // The settings' seed is shifted into the upper 32 bits, while 1234 and the constant reach just
  // the lower 32, so 99 cannot cancel against them before the mixing.
  EXPECT_EQ(rig.seed, core::splitmix64((std::uint64_t{99} << 32) ^ 1234 ^ 0xE1E3E1E3));
}

TEST(TravelSparks, TargetsSpreadOverThePointsWithGoldenPhases) {
  auto targets = [](std::size_t points, std::uint32_t requested) {
    std::vector<std::array<float, 3>> cloud;
    // Each point's x is its own index, so a spark's target x tells which point was picked.
    for (std::size_t i = 0; i < points; ++i) cloud.push_back({static_cast<float>(i), 0, 0});
    const auto range = render::cine::elements::spark_range(points, requested);
    std::vector<float> out;
    for (const auto& spark : render::cine::elements::travel_spark_list(cloud, range.step, 0, range.count))
      out.push_back(spark.target[0]);
    return out;
  };
  // Spark i takes the point at i times the step, rounded down: 10 points over 4 sparks is a step
  // of 2.5, so 0, 2.5, 5 and 7.5 pick 0, 2, 5 and 7. Asking for more sparks than points is cut to
  // the number of points.
  EXPECT_EQ(targets(10, 4), (std::vector<float>{0, 2, 5, 7}));
  EXPECT_EQ(targets(3, 8), (std::vector<float>{0, 1, 2}));
  EXPECT_EQ(targets(1, 1), (std::vector<float>{0}));
  EXPECT_EQ(render::cine::elements::spark_range(10, 4).step, 2.5);

  const std::vector<std::array<float, 3>> cloud{{1, 2, 3}};
  const auto sparks = render::cine::elements::travel_spark_list(cloud, 1.0, 0, 3);
  ASSERT_EQ(sparks.size(), 3u);
  EXPECT_EQ(sparks[0], (render::cine::elements::TravelSpark{{0, 0, 0}, 0.0f, {1, 2, 3}, 1.0f}));
  // The phase is the fractional part of i times 0.618034; for i = 2 that is 1.236068, which leaves
  // 0.236068.
  EXPECT_NEAR(sparks[1].phase, 0.618034f, 1e-6);
  EXPECT_NEAR(sparks[2].phase, 0.236068f, 1e-6);
  EXPECT_EQ(sparks[2].target, (std::array<float, 3>{1, 2, 3})) << "past the points: the last one";
}

}  // namespace
