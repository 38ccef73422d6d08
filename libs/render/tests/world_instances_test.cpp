// World instance generation: the counts and layouts of each kind, the
// growth cap, and the seeded stream behind every draw.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "element_scenes.hpp"
#include "render/detail/cine/elements/world_instances.hpp"

namespace {

using core::visuals::World;
using render::cine::elements::DrawRange;
using render::cine::elements::generate_world;
using render::cine::elements::MeshKind;
using render::cine::world::GInst;

World world_of(const std::string& json) { return element_scenes::record_of<World>(json); }

// Returns the new instances alone, while range keeps the position in the longer list, so its first
// stays 2 after the erase. The 5 passed to generate_world comes back in prm[0].
std::vector<GInst> instances_of(const World& w, std::uint64_t scene_seed = 3, DrawRange* range = nullptr) {
  std::vector<GInst> out(2);  // the range starts after what the list held
  const DrawRange r = generate_world(w, 5, scene_seed, out);
  EXPECT_EQ(r.first, 2u);
  EXPECT_EQ(r.count, out.size() - 2);
  if (range) *range = r;
  out.erase(out.begin(), out.begin() + 2);
  return out;
}

// Compares bits, not values, so 0.0 and -0.0 count as different. The size test comes first so that
// memcmp never reads past the shorter list.
bool same(const std::vector<GInst>& a, const std::vector<GInst>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(GInst)) == 0;
}

float axis_length(const render::cine::Vec4& c) { return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]); }

TEST(WorldInstances, SingleMeshKindsAreOneIdentityInstance) {
  struct Case {
    const char* kind;
    MeshKind mesh;
  };
  for (const Case& c : {Case{"terrain", MeshKind::Surface}, Case{"ocean", MeshKind::Surface},
                        Case{"tunnel", MeshKind::Tube}, Case{"blob", MeshKind::Blob}}) {
    SCOPED_TRACE(c.kind);
    DrawRange range;
    // Detail 3 is given to show that these kinds stay at one instance whatever detail asks for in
    // the mesh.
    const auto out = instances_of(world_of(std::string(R"({"kind": ")") + c.kind + R"(", "detail": 3})"), 3, &range);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(range.mesh, c.mesh);
    EXPECT_EQ(out[0].m0, (render::cine::Vec4{1, 0, 0, 0}));
    EXPECT_EQ(out[0].m3, (render::cine::Vec4{0, 0, 0, 1}));
    EXPECT_EQ(out[0].col, (render::cine::Vec4{1, 1, 1, 1}));
    EXPECT_EQ(out[0].prm, (render::cine::Vec4{5, 0, 0, 0}));
  }
}

TEST(WorldInstances, DetailZeroGivesEachKindsLeastCounts) {
  // Crystals: 6 clusters of 3 to 9 shards; ribbons: 3.
  const auto crystals = instances_of(world_of(R"({"kind": "crystals", "detail": 0})"));
  EXPECT_GE(crystals.size(), 18u);
  EXPECT_LE(crystals.size(), 54u);
  EXPECT_EQ(instances_of(world_of(R"({"kind": "ribbons", "detail": 0})")).size(), 3u);

  // Growth: 3 trunks, each at depth 0 (start distance 0: build order 0).
  const auto growth = instances_of(world_of(R"({"kind": "growth", "detail": 0, "height": 4})"));
  // prm[2] is the build order, and a segment starting at distance 0 is the base of a trunk, so
  // counting zeros counts trunks.
  std::size_t roots = 0;
  for (const GInst& g : growth) roots += g.prm[2] == 0.0f;
  EXPECT_EQ(roots, 3u);

  // Lattice: 6 x 6 nodes, posts and beams on 4 levels.
  const auto lattice = instances_of(world_of(R"({"kind": "lattice", "detail": 0, "size": 12, "height": 3})"));
  std::set<float> post_x, post_z, beam_levels;
  for (const GInst& g : lattice) {
    // A post is told from a beam by its y axis, which equals the height of 3 exactly. The sets
    // fold repeated coordinates, so 36 posts leave 6 values of x and 6 of z.
    if (g.m1[1] == 3.0f) post_x.insert(g.m3[0]), post_z.insert(g.m3[2]);
    else beam_levels.insert(g.m3[1]);
  }
  // At most nine pieces a node: one post and two beams on each of 4 levels.
  EXPECT_LE(lattice.size(), 36u * 9u);
  EXPECT_EQ(post_x.size(), 6u);
  EXPECT_EQ(post_z.size(), 6u);
  EXPECT_EQ(beam_levels.size(), 4u);

  // Monoliths: 5 x 5 cells of width 10, none in the central lane.
  const auto slabs = instances_of(world_of(R"({"kind": "monoliths", "detail": 0, "size": 50})"));
  EXPECT_LE(slabs.size(), 25u);
  EXPECT_FALSE(slabs.empty());
  for (const GInst& g : slabs) {
    EXPECT_GE(std::fabs(g.m3[0]), 11.0f);
    // Adding half the size moves the field's edge to 0, so the remainder is the place within a
    // 10-wide cell: z = -22 gives 3. The limits 2 and 8 allow 3 either way from the centre at 5.
    const float in_row = std::fmod(g.m3[2] + 25.0f, 10.0f);
    EXPECT_GE(in_row, 2.0f);
    EXPECT_LE(in_row, 8.0f);
  }
}

TEST(WorldInstances, PillarsStandInARingOfTwelveOrInRows) {
  // Either layout comes from the stream's first draw: over a few seeds both show up.
  std::set<std::size_t> counts;
  for (int seed = 0; seed < 24; ++seed)
    counts.insert(
        instances_of(world_of(R"({"kind": "pillars", "detail": 0, "size": 20, "seed": )" + std::to_string(seed) + "}"))
            .size());
  // Equality asks for both layouts and no other count, twelve in the ring and twenty in rows. The
  // seeds are fixed, so the outcome is the same on each run.
  EXPECT_EQ(counts, (std::set<std::size_t>{12, 20}));
}

TEST(WorldInstances, CityLotsLeaveTheStreetEmpty) {
  DrawRange range;
  const auto city = instances_of(world_of(R"({"kind": "city", "size": 30, "detail": 1})"), 3, &range);
  EXPECT_EQ(range.mesh, MeshKind::Box);
  EXPECT_EQ(city.size(), 80u);  // 10 x 10 lots less the two street columns at x = ±1.5
  // Lots are 30 / 10 = 3 wide, so the first columns beside the street are centred at ±4.5 and may
  // stray half a unit towards it.
  for (const GInst& g : city) EXPECT_GE(std::fabs(g.m3[0]), 4.0f);

  // A city too small for any lot beyond the street still reports its mesh and an empty range, so a
  // caller gets a valid DrawRange with nothing to draw.
  const auto tiny = instances_of(world_of(R"({"kind": "city", "size": 2})"), 3, &range);
  EXPECT_TRUE(tiny.empty());
  EXPECT_EQ(range.mesh, MeshKind::Box);
  EXPECT_EQ(range.count, 0u);
}

TEST(WorldInstances, TheSameSeedsGiveTheSameWorldAndEitherSeedChangesIt) {
  for (const char* kind : {"crystals", "growth", "city", "pillars", "ribbons", "lattice", "monoliths"}) {
    SCOPED_TRACE(kind);
    // The record is left without its closing brace, which the calls below add.
    const std::string record = std::string(R"({"kind": ")") + kind + R"(", "size": 24, "seed": 11)";
    const auto base = instances_of(world_of(record + "}"), 3);
    EXPECT_TRUE(same(base, instances_of(world_of(record + "}"), 3)));
    // First the scene seed alone changes, from 3 to 4, then the record's own seed, from 11 to 12,
    // so a generator that ignored either one would fail.
    EXPECT_FALSE(same(base, instances_of(world_of(record + "}"), 4)));
    const std::string other = std::string(R"({"kind": ")") + kind + R"(", "size": 24, "seed": 12})";
    EXPECT_FALSE(same(base, instances_of(world_of(other), 3)));
  }
}

TEST(WorldInstances, GrowthStopsAtTheSegmentCapWithBuildOrdersInRange) {
  // The request is far beyond the cap, so the count must equal it exactly. Build orders must still
  // lie in 0 to 1 when the growth is cut short.
  const auto growth = instances_of(world_of(R"({"kind": "growth", "detail": 40, "height": 200})"));
  EXPECT_EQ(growth.size(), render::cine::elements::kMaxGrowthSegments);
  for (const GInst& g : growth) {
    EXPECT_GE(g.prm[2], 0.0f);
    EXPECT_LE(g.prm[2], 1.0f);
  }
}

TEST(WorldInstances, GrowthSegmentsPointAlongTheirBranchesAndTipsGlow) {
  const auto growth = instances_of(world_of(R"({"kind": "growth", "detail": 0, "height": 2})"));
  // Without this flag the loop would also pass for a growth that has no tips at all.
  bool any_tip = false;
  for (const GInst& g : growth) {
    // The segment's length axis is its second column; its width axes are twice the width.
    EXPECT_NEAR(axis_length(g.m0), axis_length(g.m2), 1e-4f);
    const bool tip = g.prm[3] == 1.0f;
    any_tip = any_tip || tip;
    // The tip flag in prm[3] and the colour's fourth component must agree: 1 on a tip and 0.25 on
    // other segments.
    EXPECT_EQ(g.col[3], tip ? 1.0f : 0.25f);
  }
  EXPECT_TRUE(any_tip);
}

}  // namespace
