// Gear rig rows: the flight of a part, the palette rows of a bar and the
// rows of a rig whether or not a piece is worn.
#include <gtest/gtest.h>

#include <cmath>

#include "gear_fixture.hpp"
#include "render/detail/cine/elements/gear_rows.hpp"

namespace {

namespace v = render::cine;
namespace math = render::frame::math;
using render::gear::PartMeta;

// The centre is off the origin by default, so a scale or turn taken about the origin instead of
// the part's centre would show up as a shift.
PartMeta flying(std::array<float, 3> from, std::array<float, 3> centre = {0.5f, 1.0f, -0.25f}) {
  PartMeta m;
  m.assemble_from = from;
  m.position = centre;
  m.random_axis = {0.0f, 1.0f, 0.0f};
  return m;
}

// How far the pose carries the part's own centre. Scaling and turning about that centre leave it
// where it is, so only the flight offset and the hover remain.
math::Vec3 moved(const math::Mat4& m, const PartMeta& meta) {
  return math::transform_point(m, math::vec3(meta.position)) - math::vec3(meta.position);
}

TEST(PieceFlight, APlacedPartSitsAtItsPlaceAndAnUnarrivedOneHasNoPose) {
  const core::gear::Gear look = core::gear::default_gear();
  const PartMeta meta = flying({0, 0, 2});
  EXPECT_FALSE(render::cine::elements::piece_flight_pose(look, meta, 0.0f, 3.0f, 0.5f, 0.0f));
  // NAN compares false with every number, so it needs its own check here: a plain "placed <= 0"
  // would let it through.
  EXPECT_FALSE(render::cine::elements::piece_flight_pose(look, meta, NAN, 3.0f, 0.5f, 0.0f));
  const auto pose = render::cine::elements::piece_flight_pose(look, meta, 1.0f, 3.0f, 0.5f, 0.0f);
  ASSERT_TRUE(pose);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(pose->c[c][r], math::kIdentity.c[c][r], 1e-6f) << c << r;
  // At the start of its flight it is 30 % of its size, at its full offset.
  const auto start = render::cine::elements::piece_flight_pose(look, meta, 1e-6f, 3.0f, 0.5f, 0.0f);
  // A rotation keeps the length of a column, so the length of the first column is the scale alone.
  EXPECT_NEAR(math::length(math::Vec3{start->c[0][0], start->c[0][1], start->c[0][2]}), 0.3f, 1e-4f);
  EXPECT_NEAR(moved(*start, meta).z, 2.0f, 1e-4f);
}

// The part comes in from z = 1, so a negative z means that it went past its place. Both settings
// must still end exactly on it.
TEST(PieceFlight, OvershootDecidesWhetherThePartPassesItsPlace) {
  core::gear::Gear look = core::gear::default_gear();
  const PartMeta meta = flying({0, 0, 1});
  for (const float overshoot : {0.0f, 0.1f}) {
    look.overshoot = overshoot;
    float least = 1.0f;
    // Starts at 1 because a placement of 0 has no pose, and the loop dereferences the result
    // unchecked.
    for (int k = 1; k <= 100; ++k) {
      const auto pose = render::cine::elements::piece_flight_pose(look, meta, 0.01f * static_cast<float>(k), 0.0f, 0.0f, 0.0f);
      least = std::min(least, moved(*pose, meta).z);
    }
    if (overshoot == 0.0f)
      EXPECT_GE(least, -1e-6f);
    else
      EXPECT_LT(least, -0.05f);
    EXPECT_NEAR(moved(*render::cine::elements::piece_flight_pose(look, meta, 1.0f, 0.0f, 0.0f, 0.0f), meta).z, 0.0f, 1e-6f);
  }
}

TEST(PieceFlight, APartWithoutItsOwnHoverUsesTheRigsScale) {
  const core::gear::Gear look = core::gear::default_gear();  // hover 0.025
  PartMeta meta = flying({0, 0, 1});
  meta.hover = true;
  const auto offset = [&](float own, float rig) {
    // An own amplitude of 0 means "use the rig's"; any other value replaces the rig's scale and is
    // not multiplied by it. With 0.05 and a rig scale of 0.5 the offset is 0.05 × 0.781 = 0.039.
    meta.hover_amp = own;
    return math::length(moved(*render::cine::elements::piece_flight_pose(look, meta, 1.0f, 0.7f, 0.0f, rig), meta));
  };
  // In place the hover alone is left: (0.6 round the axis, 0.5 along it at bass 0) × h.
  const float spread = std::sqrt(0.36f + 0.25f);
  EXPECT_NEAR(offset(0.0f, 0.5f), 0.5f * spread, 1e-5f);
  EXPECT_NEAR(offset(0.0f, 0.0f), 0.0f, 1e-6f);
  EXPECT_NEAR(offset(0.05f, 0.5f), 0.05f * spread, 1e-5f);
  meta.hover = false;
  EXPECT_NEAR(offset(0.05f, 0.5f), 0.0f, 1e-6f);
}

// At bar 7.1 row k moves from entry (6 + k) % 3 to entry (7 + k) % 3, so the fourth row wraps
// round and repeats the first.
TEST(PaletteRows, ThePaletteTurnsOneEntryPerBarEasedOverTheFirstBeat) {
  core::gear::Gear look = core::gear::default_gear();
  const std::vector<core::scene::LinearRgb> palette{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  core::features::MusicFrame music;
  music.bar = 7.1f;
  const render::cine::materials::PaletteRows rows = render::cine::elements::palette_rows_at_bar(look, music, palette);
  // A tenth of a bar is 0.4 of the first beat, and smoothstep gives 0.4 × 0.4 × (3 - 2 × 0.4) =
  // 0.352.
  const float e = 0.352f;
  const std::array<std::size_t, 4> from{0, 1, 2, 0}, to{1, 2, 0, 1};
  for (std::size_t k = 0; k < 4; ++k) {
    const math::Vec3 want = math::vec3(palette[from[k]]) * (1.0f - e) + math::vec3(palette[to[k]]) * e;
    EXPECT_NEAR(rows[k].rgb.x, want.x, 1e-4f) << k;
    EXPECT_NEAR(rows[k].rgb.y, want.y, 1e-4f) << k;
    EXPECT_NEAR(rows[k].rgb.z, want.z, 1e-4f) << k;
    EXPECT_FLOAT_EQ(rows[k].level, 0.55f);
  }
  look.emissive = 1.5f;
  music.bass = 2.0f;
  music.mid = 0.5f;
  const render::cine::materials::PaletteRows loud = render::cine::elements::palette_rows_at_bar(look, music, palette);
  // Row 0 follows the bass, which is held to 1: (0.55 + 0.45 × 1) × 1.5 = 1.5. Row 1 follows the
  // mid and reaches 0.775 × 1.5 = 1.1625.
  EXPECT_FLOAT_EQ(loud[0].level, 1.5f);
  EXPECT_FLOAT_EQ(loud[1].level, (0.55f + 0.45f * 0.5f) * 1.5f);
  // Before the music starts and without a palette.
  music.bar = -0.5f;
  // An empty palette has no size to wrap by, so the rows fall back to white.
  EXPECT_EQ(render::cine::elements::palette_rows_at_bar(look, music, {})[2].rgb, (math::Vec3{1, 1, 1}));
}

// Each entry of part_looks gives one row in piece order, three for the glasses and one for the
// hat, so the row of a part keeps its index whatever is worn.
TEST(GearRigRows, EveryPartGetsARowAndOnlyTheWornPiecesPartsShow) {
  using gear_fixture::part;
  auto glasses = gear_fixture::piece("glasses", {"eyes"}, {part(0), part(1)});
  // Three looks but only two part records: the third one tests a mesh part that has no flight
  // data.
  glasses.part_looks = {{{1, 0, 0, 1}, 0.2f, 0.3f}, {{0, 1, 0, 1}, 0.2f, 0.3f}, {{0, 0, 1, 1}, 0.2f, 0.3f}};
  auto hat = gear_fixture::piece("hat", {"top"}, {part(0)});
  hat.part_looks = {{{1, 1, 1, 1}, 0.5f, 0.5f}};
  auto rig = gear_fixture::rig({glasses, hat});
  core::features::MusicFrame music;
  music.bar = 20.0f;  // long after the worn piece landed

  const auto rows_with = [&](std::string active) {
    // The rig is captured by reference, so the active name stays set until the next call.
    rig.gear.active = std::move(active);
    std::vector<render::cine::world::GInst> rows;
    render::cine::elements::gear_rig_rows(rig, music, {}, rows, 4.0f);
    return rows;
  };
  const auto off = rows_with("nothing");
  ASSERT_EQ(off.size(), 4u);
  for (const auto& row : off) {
    // A zero matrix collapses the part to a point, which hides it without taking its row away.
    EXPECT_EQ(row.m0, (v::Vec4{})) ;
    EXPECT_EQ(row.m3, (v::Vec4{}));
    EXPECT_EQ(row.prm[0], 4.0f);
    EXPECT_EQ(row.prm[3], 1.0f);
  }
  const auto worn = rows_with("glasses");
  ASSERT_EQ(worn.size(), 4u);
  EXPECT_EQ(worn[0].m0, (v::Vec4{1, 0, 0, 0}));  // in place, no glow
  EXPECT_EQ(worn[1].m1, (v::Vec4{0, 1, 0, 0}));
  EXPECT_FLOAT_EQ(worn[0].m3[3], rig.gear.normal);
  EXPECT_EQ(worn[2].m0, (v::Vec4{})) << "a mesh part without its record stays hidden";
  EXPECT_EQ(worn[3].m0, (v::Vec4{})) << "the piece not worn stays hidden";
  EXPECT_EQ(worn[2].col, (v::Vec4{0, 0, 1, 1}));
  // Both looks have alpha 1, but only this row carries the code 2; row 2, which has no record,
  // keeps its plain 1.
  EXPECT_EQ(worn[1].col, (v::Vec4{0, 1, 0, 2})) << "an opaque part's alpha code";
}

}  // namespace
