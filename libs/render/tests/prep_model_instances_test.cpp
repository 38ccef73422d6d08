// Model items and their ranges of instance slots, and the gear they carry.
#include "render/detail/cine/prep/model_instances.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "render/detail/gear/defaults.hpp"

namespace {

namespace prep = render::cine::prep;
using core::scene::Model;
using prep::CineScene;
using prep::LoadedMesh;
using prep::ModelDraw;

// `pieces` stays unset when `piece_records` is 0, which is how a test gets a mesh without records.
// The handle 0xABCD and the pair {5, 6} are what the tests look for again in the draws and the
// item.
LoadedMesh mesh_of(std::size_t parts, std::size_t piece_records = 0) {
  LoadedMesh mesh;
  mesh.parts.resize(parts);
  mesh.mesh = 0xABCD;
  mesh.further = {5, 6};
  if (piece_records) {
    auto meta = std::make_shared<render::gear::PieceMeta>();
    meta->parts.resize(piece_records);
    mesh.pieces = meta;
  }
  return mesh;
}

// Its single behaviour lets a test tell by a count of 1 or 0 whether the model's behaviours
// reached the gear.
Model behaving_model() {
  Model m;
  m.behaviours["spin"] = json::Value(2.0);
  return m;
}

TEST(ModelInstances, EachPartTakesTheNextSlotsOfTheRunningTotal) {
  CineScene scene;
  prep::prep_model_instances(scene, Model{}, mesh_of(2), 0, 0);
  prep::prep_model_instances(scene, Model{}, mesh_of(3), 0, 1);
  // Read the rows as mesh, part, item, first slot, count. The first item's two parts fill slots 0
  // and 1, so the second item starts at slot 2, while its part numbers start again at 0.
  const std::vector<ModelDraw> want{{0xABCD, 0, 0, 0, 1}, {0xABCD, 1, 0, 1, 1}, {0xABCD, 0, 1, 2, 1},
                                    {0xABCD, 1, 1, 3, 1}, {0xABCD, 2, 1, 4, 1}};
  EXPECT_EQ(scene.model_draws, want);
  EXPECT_EQ(scene.instance_total, 5u);
  ASSERT_EQ(scene.model_items.size(), 2u);
  const prep::ModelItem& item = scene.model_items[1];
  EXPECT_EQ(item.parts.size(), 3u);
  EXPECT_EQ(item.mesh, 0xABCDu);
  EXPECT_EQ(item.further, (std::array<std::uint64_t, 2>{5, 6}));
  EXPECT_EQ(item.source_index, 1u);
  EXPECT_FALSE(item.runway_piece());
}

TEST(ModelInstances, CopyCountsOfFieldsCablesAndRunwayInstances) {
  constexpr std::uint32_t kAll = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    const char* name;
    prep::ItemSource source;
    std::uint64_t kind;
    prep::RunwayInstance instance;
    std::uint32_t want;
  };
  // A cable gives count times links, held to 64 and 256, so 100 by 300 becomes 16384. The exponent
  // then doubles that: 2 * 3 * 2^2 = 24. An empty cable still counts 1, and kind 0 ignores the
  // runway instance. The largest cable is 2^14 copies, so 17 doublings give 2^31, while 18 would
  // give 2^32, one more than `kAll` holds.
  const std::vector<Case> cases{
      {"cable capped", Model{}, 1, {core::runway::Cable{.count = 100, .links = 300}, 0}, 64 * 256},
      {"empty cable", Model{}, 1, {core::runway::Cable{.count = 0, .links = 300}, 0}, 1},
      {"copy exponent", Model{}, 1, {std::nullopt, 1}, 2},
      {"cable and exponent", Model{}, 1, {core::runway::Cable{.count = 2, .links = 3}, 2}, 24},
      {"not from the runway", Model{}, 0, {core::runway::Cable{.count = 2, .links = 3}, 2}, 1},
      // Past 32 bits the count holds at the largest, whatever the exponent.
      {"largest cable, 17 doublings", Model{}, 1, {core::runway::Cable{.count = 64, .links = 256}, 17}, 1u << 31},
      {"largest cable, 18 doublings", Model{}, 1, {core::runway::Cable{.count = 64, .links = 256}, 18}, kAll},
      {"one copy, 31 doublings", Model{}, 1, {std::nullopt, 31}, 1u << 31},
      {"one copy, 32 doublings", Model{}, 1, {std::nullopt, 32}, kAll},
      {"one copy, 33 doublings", Model{}, 1, {std::nullopt, 33}, kAll},
      {"largest exponent", Model{}, 1, {std::nullopt, kAll}, kAll},
      {"field", prep::FieldSource{{}, 7}, 0, {}, 7},
  };
  for (const Case& c : cases) {
    CineScene scene;
    // The instance sits at index 1, the same index the call passes, with a default one before it:
    // reading the wrong entry would give other counts.
    scene.runway_instances = {{}, c.instance};
    // A total that starts at 10 shows that slots are added to what earlier items took.
    scene.instance_total = 10;
    prep::prep_model_instances(scene, c.source, mesh_of(2), c.kind, 1);
    ASSERT_EQ(scene.model_draws.size(), 2u) << c.name;
    EXPECT_EQ(scene.model_draws[0].count, c.want) << c.name;
    // The cast widens the count before it is doubled. Two parts of `kAll` copies come to more than
    // 32 bits, and the total must not wrap.
    EXPECT_EQ(scene.instance_total, 10 + 2 * std::uint64_t{c.want}) << c.name;
    // For the largest counts `10 + c.want` would itself wrap in 32 bits, so the second part's
    // first slot is compared for the smaller ones alone.
    if (c.want < kAll / 2) {
      EXPECT_EQ(scene.model_draws[1].first, 10 + c.want) << c.name;
    }
  }
}

TEST(ModelInstances, AnEmptyFieldTakesNoSlots) {
  CineScene scene;
  scene.instance_total = 4;
  // Both parts still get a draw, with count 0 and the same first slot 4, so the draws stay one per
  // part. An empty cable differs: it counts as one copy.
  prep::prep_model_instances(scene, prep::FieldSource{{}, 0}, mesh_of(2), 0, 0);
  EXPECT_EQ(scene.model_draws, (std::vector<ModelDraw>{{0xABCD, 0, 0, 4, 0}, {0xABCD, 1, 0, 4, 0}}));
  EXPECT_EQ(scene.instance_total, 4u);
  EXPECT_EQ(scene.model_items[0].draw_kind, prep::DrawKind::MeshField);
}

TEST(ModelInstances, RunwayPiecesWithoutInstancesDrawOnce) {
  CineScene scene;
  // Index 3 is no fault here because the scene has no runway instances at all; the count falls
  // back to 1. The range is enforced once the list has entries, as the next test shows.
  prep::prep_model_instances(scene, Model{}, mesh_of(1), 1, 3);
  EXPECT_EQ(scene.model_draws[0].count, 1u);
  EXPECT_TRUE(scene.model_items[0].runway_piece());
}

TEST(ModelInstances, AnIndexPastTheRunwayInstancesIsAFault) {
  CineScene scene;
  scene.runway_instances.resize(2);
  // Index 2 is the first one outside a list of two. The call ends the process, so gtest runs it in
  // a child and matches the exit code and the text on stderr.
  EXPECT_EXIT(prep::prep_model_instances(scene, Model{}, mesh_of(1), 1, 2), ::testing::ExitedWithCode(101),
              "runway instance 2 past the 2 instances");
}

TEST(ModelInstances, GearAttachesWhenEveryPartHasItsRecord) {
  Model faced = behaving_model();
  faced.face = core::scene::FaceLook{};
  struct Case {
    const char* name;
    prep::ItemSource source;
    std::size_t piece_records;
    bool attached;
    std::size_t behaviours;
  };
  // The mesh has three parts, so three records are enough and two are not. A face look keeps the
  // gear off even with all records there. A field gets gear too, but has no behaviours to hand on.
  const std::vector<Case> cases{
      {"face-less model", behaving_model(), 3, true, 1},
      {"face model", faced, 3, false, 0},
      {"one record short", behaving_model(), 2, false, 0},
      {"no records", behaving_model(), 0, false, 0},
      {"field", prep::FieldSource{{}, 2}, 3, true, 0},
  };
  for (const Case& c : cases) {
    CineScene scene;
    const LoadedMesh mesh = mesh_of(3, c.piece_records);
    prep::prep_model_instances(scene, c.source, mesh, 0, 0);
    const auto& gear = scene.model_items.at(0).gear;
    ASSERT_EQ(gear.has_value(), c.attached) << c.name;
    // The check above has already settled that a missing gear was expected, so there is nothing
    // further to read.
    if (!gear) continue;
    // This compares pointers: the item holds the same records as the mesh, not an equal copy.
    EXPECT_EQ(gear->pieces, mesh.pieces) << c.name;
    EXPECT_EQ(gear->gear.behaviours.size(), c.behaviours) << c.name;
    EXPECT_EQ(gear->gear.manifest, "") << c.name;
  }
}

TEST(GearDefaults, AreTheDefaultGearWithTheBehavioursGiven) {
  EXPECT_EQ(render::gear::gear_defaults({}), core::gear::default_gear());
  core::gear::Gear want = core::gear::default_gear();
  want.behaviours = behaving_model().behaviours;
  // Comparing the whole gear also catches a default other than the behaviours being changed on the
  // way.
  EXPECT_EQ(render::gear::gear_defaults(behaving_model().behaviours), want);
}

TEST(ModelInstances, DrawKindFollowsTheSource) {
  CineScene scene;
  Model tinted;
  // Having a colour index is what makes the model tinted; the two items differ in nothing else but
  // their index.
  tinted.color = 2;
  prep::prep_model_instances(scene, Model{}, mesh_of(1), 0, 0);
  prep::prep_model_instances(scene, tinted, mesh_of(1), 0, 1);
  EXPECT_EQ(scene.model_items[0].draw_kind, prep::DrawKind::Model);
  EXPECT_EQ(scene.model_items[1].draw_kind, prep::DrawKind::TintedModel);
}

}  // namespace
