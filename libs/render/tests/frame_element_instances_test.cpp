// The per-frame element instances over prepared scenes built in the tests:
// row counts, hidden rows, the accessory fade and the collapse of a look.
#include <gtest/gtest.h>

#include <memory>

#include "gear_fixture.hpp"
#include "render/detail/cine/elements/frame_instances.hpp"
#include "render/detail/gear/rig.hpp"

namespace {

namespace v = render::cine;
namespace math = render::frame::math;
using render::cine::elements::ItemRows;
using render::gear::Mix;
using render::cine::world::GInst;
using render::gear::PartMeta;
using render::gear::PieceMeta;
using v::prep::CineScene;
using v::prep::ModelItem;

// Red rises by 0.1 from part to part, so a row's col[0] tells which part it came from: 0 for part
// 0, 0.1 for part 1.
std::vector<render::models::Part> parts(std::size_t n) {
  std::vector<render::models::Part> out(n);
  for (std::size_t p = 0; p < n; ++p) out[p].material.base_color = {0.1f * static_cast<float>(p), 0.5f, 0.5f, 1.0f};
  return out;
}

// The source starts as a plain Model; a test that needs a field replaces it afterwards and keeps
// the parts.
ModelItem model_item(std::size_t element, std::size_t part_count) {
  ModelItem item;
  item.source = core::scene::Model{};
  item.source_index = element;
  item.parts = parts(part_count);
  return item;
}

// A look with one record per part: centres spread about the model, facing +z.
void give_look(ModelItem& item, std::vector<PartMeta> metas) {
  auto pieces = std::make_shared<PieceMeta>();
  pieces->parts = std::move(metas);
  item.gear = v::prep::GearAttachment{pieces, core::gear::default_gear()};
}

// The x of the centres steps by 0.3, giving -0.4, -0.1, 0.2, 0.5 and 0.8 for five parts. All lie
// at height 1.5, well above the floor of the collapse test.
std::vector<PartMeta> metas(std::size_t n) {
  std::vector<PartMeta> out(n);
  for (std::size_t p = 0; p < n; ++p) {
    out[p].node_index = p;
    out[p].anchor_center = {0.3f * static_cast<float>(p) - 0.4f, 1.5f, 0.2f};
    out[p].anchor_facing = {0.0f, 0.0f, 1.0f};
  }
  return out;
}

struct Frame {
  std::vector<GInst> rows;
  std::vector<ItemRows> items;
};

// Time and beat follow from the bar, at four beats and two seconds to a bar: the default bar 3 is
// beat 12 at 6 s. The result starts from empty lists on each call.
Frame run(CineScene& scene, float bar = 3.0f) {
  core::features::MusicFrame music;
  music.bar = bar;
  music.beat = 4.0f * bar;
  music.time_s = 2.0f * bar;
  Frame f;
  render::cine::elements::frame_element_instances(scene, music, {}, {0, 1, 5}, f.rows, f.items);
  return f;
}

// A hidden row has a collapsed matrix but keeps m3 at {0, 0, 0, 1}. That sets it apart from a gear
// row faded right out, whose m3 is zero too.
bool hidden(const GInst& row) {
  return row.m0[0] == 0 && row.m0[1] == 0 && row.m0[2] == 0 && row.m1[1] == 0 && row.m2[2] == 0 &&
         row.m3 == v::Vec4{0, 0, 0, 1};
}

TEST(FrameElementInstances, RowsFollowItemsPartsAndInstances) {
  CineScene scene;
  scene.worlds.resize(2);  // model rows start after the world rows
  v::prep::FieldSource empty;
  ModelItem field = model_item(0, 2);
  field.source = empty;
  scene.model_items.push_back(field);
  v::prep::FieldSource three;
  three.field.radius = 1.0f;
  three.field.size = 1.0f;
  three.samples.resize(3);
  ModelItem copies = model_item(1, 2);
  copies.source = three;
  scene.model_items.push_back(copies);
  scene.model_items.push_back(model_item(2, 1));
  const Frame f = run(scene);
  // An entry is the first row and the number of instances, not of rows: 3 samples with 2 parts
  // give {0, 3} yet take 6 rows, so the next item starts at 6. The field without samples still
  // gets an entry, which keeps the entries parallel to the items.
  EXPECT_EQ(f.items, (std::vector<ItemRows>{{0, 0}, {0, 3}, {6, 1}}));
  ASSERT_EQ(f.rows.size(), 7u);
  // The row number counts the 2 world rows first, so item 2 has row 4.
  EXPECT_EQ(f.rows[6].prm, (v::Vec4{4.0f, 0.0f, 0.5f, 0.0f})) << "row, metallic, roughness, no look";
  // The instances of one part stay together: rows 0 to 2 are part 0, rows 3 to 5 are part 1.
  EXPECT_EQ(f.rows[3].col[0], 0.1f) << "part 1 of the field";
  EXPECT_EQ(f.rows[6].m0, (v::Vec4{1, 0, 0, 0}));
  // Capacity is kept from frame to frame.
  std::vector<GInst> out = f.rows;
  std::vector<ItemRows> items;
  // The list goes in holding 7 old rows with room for 64. An unchanged data pointer then shows
  // that the call refilled this storage instead of replacing it.
  out.reserve(64);
  const auto* data = out.data();
  core::features::MusicFrame music;
  render::cine::elements::frame_element_instances(scene, music, {}, {}, out, items);
  EXPECT_EQ(out.data(), data);
}

TEST(FrameElementInstances, APartOnTheHiddenSideIsWrittenAsAHiddenRow) {
  CineScene scene;
  ModelItem item = model_item(0, 3);
  std::vector<PartMeta> m = metas(3);
  // Part 0 keeps the default mix and stays visible at fade 0 together with side A; side B appears
  // as the fade rises.
  m[1].surface.mix = Mix::B;
  m[2].surface.mix = Mix::A;
  give_look(item, m);
  scene.model_items.push_back(item);
  scene.face_slot_bindings = {{true, 5}};
  scene.face_slots[5].fade = 0.0f;
  Frame f = run(scene);
  ASSERT_EQ(f.rows.size(), 3u);
  EXPECT_FALSE(hidden(f.rows[0]));
  EXPECT_TRUE(hidden(f.rows[1]));
  EXPECT_EQ(f.rows[1].col[3], 2.0f) << "the look's alpha code";
  EXPECT_FALSE(hidden(f.rows[2]));
  EXPECT_FLOAT_EQ(f.rows[0].prm[3], 0.125f);
  // Half way across: both sides at half alpha; the slot mode 2 switches it off.
  scene.face_slots[5].fade = 0.5f;
  f = run(scene);
  EXPECT_FLOAT_EQ(f.rows[1].col[3], 0.5f);
  EXPECT_FLOAT_EQ(f.rows[2].col[3], 0.5f);
  scene.slot_mode = 2;
  f = run(scene);
  EXPECT_TRUE(hidden(f.rows[1]));
  // A slot past the table counts as none.
  scene.slot_mode = 0;
  scene.face_slot_bindings = {{true, 48}};
  EXPECT_TRUE(hidden(run(scene).rows[1]));
}

// One model with a look of `parts` parts, bound to a slot collapsing by `progress`.
CineScene collapsing(std::size_t parts, float progress) {
  CineScene scene;
  ModelItem item = model_item(0, parts);
  give_look(item, metas(parts));
  scene.model_items.push_back(item);
  scene.face_slot_bindings = {{true, 0}};
  scene.face_slots[0].collapse = progress;
  return scene;
}

TEST(FrameElementInstances, AtFullCollapseEveryPartLiesJustAboveTheFloor) {
  CineScene scene = collapsing(5, 1.0f);
  scene.floor_height = -0.3f;
  const Frame f = run(scene);
  ASSERT_EQ(f.rows.size(), 5u);
  const std::vector<PartMeta> m = metas(5);
  for (std::size_t p = 0; p < 5; ++p) {
    const GInst& r = f.rows[p];
    // The row stores the matrix by columns. The fourth components are set here, not read, because
    // a row may keep other values there, such as the normal strength in m3.
    const math::Mat4 matrix{{{{r.m0[0], r.m0[1], r.m0[2], 0}, {r.m1[0], r.m1[1], r.m1[2], 0},
                              {r.m2[0], r.m2[1], r.m2[2], 0}, {r.m3[0], r.m3[1], r.m3[2], 1}}}};
    EXPECT_NEAR(math::transform_point(matrix, math::vec3(m[p].anchor_center)).y, -0.3f + 0.01f, 1e-5f) << p;
    EXPECT_NEAR(math::length({r.m0[0], r.m0[1], r.m0[2]}), 1.0f, 1e-5f) << "a fall turns, it never scales";
  }
}

TEST(FrameElementInstances, APartWhoseStaggerIsNotReachedKeepsItsRestMatrix) {
  CineScene scene = collapsing(40, 0.15f);
  const Frame f = run(scene);
  std::size_t resting = 0, moving = 0;
  for (const GInst& r : f.rows) {
    // The comparison is exact on purpose: a part that has not started must have the identity
    // itself, not a matrix close to it.
    const bool rest = r.m0 == v::Vec4{1, 0, 0, 0} && r.m3 == v::Vec4{0, 0, 0, 1};
    (rest ? resting : moving) += 1;
  }
  // Staggers spread over 0 .. 0.3: about half of the parts have not started.
  EXPECT_GT(resting, 8u);
  // Progress 0.15 is the middle of the stagger range, so about 20 of the 40 parts are expected on
  // each side; the bound of 8 leaves room for an uneven spread.
  EXPECT_GT(moving, 8u);
}

TEST(FrameElementInstances, TheAccessoryFadeDimsGearRowsButNotModelParts) {
  CineScene scene;
  scene.model_items.push_back(model_item(0, 1));
  scene.model_items.push_back(model_item(1, 2));
  using gear_fixture::part;
  auto glasses = gear_fixture::piece("glasses", {"eyes"}, {part(0), part(1)});
  glasses.part_looks.resize(2);
  for (const std::size_t element : {0u, 1u}) {
    auto rig = gear_fixture::rig({glasses});
    rig.gear.active = "glasses";
    // The element number is also the item's position in the scene here, so the gear rows of rig 0
    // follow item 0 and those of rig 1 follow item 1.
    rig.element = element;
    scene.gear_rigs.push_back(std::move(rig));
  }
  // A fade above 1 counts as 1: the gear matrix below is unscaled.
  scene.accessory_fade = 1.5f;
  Frame f = run(scene, 20.0f);
  // The order is item 0's part (row 0), its two gear rows (1, 2), item 1's two parts (3, 4) and
  // its two gear rows (5, 6).
  ASSERT_EQ(f.rows.size(), 1u + 2u + 2u + 2u);
  EXPECT_EQ(f.rows[1].m0, (v::Vec4{1, 0, 0, 0})) << "item 0's first gear row, in place";
  EXPECT_EQ(f.rows[1].prm[0], 0.0f);
  EXPECT_EQ(f.rows[6].prm[0], 1.0f) << "item 1's gear rows carry its row";
  scene.accessory_fade = 0.5f;
  f = run(scene, 20.0f);
  EXPECT_EQ(f.rows[1].m0, (v::Vec4{0.5f, 0, 0, 0}));
  EXPECT_EQ(f.rows[1].m3, (v::Vec4{0, 0, 0, -1})) << "the translation column and normal strength stay";
  // A fade this close to 0 clears the whole row, m3 included, where 0.5 merely scaled the axes.
  scene.accessory_fade = 0.0005f;
  f = run(scene, 20.0f);
  for (const std::size_t gear_row : {1u, 2u, 5u, 6u}) {
    EXPECT_EQ(f.rows[gear_row].m0, (v::Vec4{})) << gear_row;
    EXPECT_EQ(f.rows[gear_row].m3, (v::Vec4{})) << gear_row;
  }
  for (const std::size_t model_row : {0u, 3u, 4u}) EXPECT_EQ(f.rows[model_row].m0, (v::Vec4{1, 0, 0, 0})) << model_row;
}

}  // namespace
