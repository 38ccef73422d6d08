// The rows of runway pieces read as kit material: a missing material, the
// deconstruct of breakable pieces, the fold's re-light and the grid.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "prep_music.hpp"
#include "render/detail/cine/prep/cine_prep.hpp"
#include "render/detail/cine/prep/runway_row.hpp"

namespace {

namespace prep = render::cine::prep;
using prep::CineScene;
using render::cine::ElemU;
using render::cine::Vec4;

prep::ModelItem piece_item(std::uint64_t piece) {
  prep::ModelItem item;
  item.source = core::scene::Model{};
  item.source_kind = prep::kRunwaySource;
  item.source_index = piece;
  item.scale = 2.0f;
  return item;
}

// Item i points at piece i, so a test picks its case by index: 0 is steel and breakable, 1 is
// steel and not breakable, 2 names "glass", which has no entry in the materials.
CineScene runway_scene() {
  CineScene scene;
  scene.palette = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
  core::runway::Runway runway;
  core::runway::Mat steel;
  // The deconstruct test expects the -1 green back as 0 and the zero roughness back as 0.04, so
  // both inputs reach a lower bound of the writer.
  steel.base = {0.3f, -1.0f, 0.2f};
  steel.roughness = 0.0f;
  steel.emissive = {1.0f, 0.5f, 0.0f};
  steel.intensity = 2.0f;
  runway.materials["steel"] = steel;
  core::runway::Piece breakable;
  breakable.mat = "steel";
  breakable.deconstruct = true;
  core::runway::Piece whole;
  whole.mat = "steel";
  core::runway::Piece unknown;
  unknown.mat = "glass";
  runway.pieces = {breakable, whole, unknown};
  runway.deconstruct.distance = 3.0f;
  runway.grid.colors = {0, 1};
  scene.runway = runway;
  scene.model_items = {piece_item(0), piece_item(1), piece_item(2)};
  prep::RunwayDrive drive;
  drive.moments = 1.4f;
  drive.grid = 0.5f;
  drive.low = 1.0f;
  drive.prism = 0.3f;
  scene.runway_drive = drive;
  return scene;
}

ElemU written_row() {
  ElemU row;
  // Non-zero marks: a row that was left alone still holds them, while a written row shows other
  // values in j and dt.
  row.j = {9.0f, 9.0f, 9.0f, 9.0f};
  row.dt = {0.4f, 0.35f, 0.0f, 0.0f};
  return row;
}

TEST(RunwayRowTest, AMissingMaterialKeepsTheRow) {
  const CineScene scene = runway_scene();
  ElemU row = written_row();
  // The whole row is compared byte for byte, so a write to a field that written_row() leaves at
  // its default is caught too.
  prep::write_runway_material_row(row, scene, 2, prep_music::music_at(1.0f));
  const ElemU kept = written_row();
  EXPECT_EQ(std::memcmp(&row, &kept, sizeof row), 0);
  // No drive values this frame: the row stays as well.
  CineScene undriven = runway_scene();
  undriven.runway_drive.reset();
  // Piece 0 has a known material, so the absent drive is the one reason left for the row to stay.
  prep::write_runway_material_row(row, undriven, 0, prep_music::music_at(1.0f));
  EXPECT_EQ(std::memcmp(&row, &kept, sizeof row), 0);
}

TEST(RunwayRowTest, OnlyBreakablePiecesDeconstruct) {
  const CineScene scene = runway_scene();
  ElemU breakable = written_row(), whole = written_row();
  prep::write_runway_material_row(breakable, scene, 0, prep_music::music_at(1.0f));
  prep::write_runway_material_row(whole, scene, 1, prep_music::music_at(1.0f));
  EXPECT_EQ(breakable.dh, (Vec4{1.0f, 1.5f, 0.5f, 0.6f}));
  EXPECT_EQ(whole.dh, Vec4{});
  EXPECT_EQ(breakable.j, (Vec4{0.3f, 0.0f, 0.2f, 0.04f}));
  // The emissive colour arrives multiplied by its intensity of 2: 1.0, 0.5 and 0 become 2, 1 and
  // 0.
  EXPECT_EQ(breakable.l, (Vec4{2.0f, 1.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(whole.s[1], 0.618f);
  EXPECT_EQ(whole.s[3], 2.0f);
  // The grid colour cycles with the piece index.
  EXPECT_EQ(breakable.dy, (Vec4{0.1f, 0.2f, 0.3f, 1.2f * 2.0f}));
  EXPECT_EQ(whole.dy, (Vec4{0.4f, 0.5f, 0.6f, 1.2f * 2.0f}));
  EXPECT_EQ(whole.dt, (Vec4{3.0f, 9.0f, 0.05f, 1.0f}));
  EXPECT_FLOAT_EQ(whole.dk[3], 0.3f);
}

// The five points lie on the parabola 2.4 * w * (1 - w): at w = 0.25 that is 2.4 * 0.25 * 0.75 =
// 0.45, at 0.5 it is 0.6.
TEST(RunwayRowTest, TheReLightSharePeaksHalfWayThroughAFold) {
  for (const auto& [w, share] : {std::pair{0.0f, 0.0f}, {0.25f, 0.45f}, {0.5f, 0.6f}, {0.75f, 0.45f}, {1.0f, 0.0f}})
    EXPECT_FLOAT_EQ(prep::relight_share(w), share) << w;
}

TEST(RunwayRowTest, WithoutAGridChannelThereIsNoGrid) {
  CineScene scene = runway_scene();
  scene.runway_drive->grid = 0.0f;
  ElemU row = written_row();
  prep::write_runway_material_row(row, scene, 1, prep_music::music_at(1.0f));
  // Unlike a missing drive, a zero grid channel still rewrites the row: dt started at 0.4 and 0.35
  // and has to come back cleared.
  EXPECT_EQ(row.dy, Vec4{});
  EXPECT_EQ(row.dt, Vec4{});
}

}  // namespace
