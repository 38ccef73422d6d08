// Mesh field and runway piece instance matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "render/detail/cine/elements/instances.hpp"

namespace {

namespace v = render::cine;
namespace math = render::frame::math;
namespace sc = core::scene;
using core::features::Signal;
using render::frame::FieldSample;
using render::frame::ReactSums;
using sc::Layout;
using sc::Target;

// The empty-table and spread tests loop over this list, so a layout missing here goes unchecked by
// both.
constexpr std::array<Layout, 7> kLayouts{Layout::Ring,    Layout::Grid,    Layout::Sphere, Layout::Helix,
                                         Layout::Spiral,  Layout::Scatter, Layout::Wall};

// Places the item at (1, 2, 3) with copy size 0.5, the numbers the expected points below are
// worked from. Copy j gets phase 0.3 * j about the y axis, so copy 0 is unturned and copy 1 has
// phase 0.3.
v::prep::FieldSource field_of(Layout layout, std::size_t n, float radius = 2.0f) {
  v::prep::FieldSource f;
  f.field.layout = layout;
  f.field.radius = radius;
  f.field.size = 0.5f;
  f.field.transform.position = {1.0f, 2.0f, 3.0f};
  for (std::size_t j = 0; j < n; ++j)
    f.samples.push_back({0.3f * static_cast<float>(j), {0, 1, 0}, {0.5f, -0.25f, 0.75f}});
  // The copy count must match the number of samples pushed above; with n = 0 both are empty.
  f.copies = static_cast<std::uint32_t>(n);
  return f;
}

// With the default energy of 1 a react's sum equals its own amount, so an amount of -1 on Spread
// gives a spread sum of -1.
ReactSums sums_of(std::vector<sc::React> reacts, float energy = 1.0f) {
  core::features::MusicFrame music;
  music.energy = energy;
  return ReactSums(reacts, render::frame::signal_values(music));
}

// Matrices are stored by column, so the translation is column 3 and the scaled, turned axes are
// columns 0 to 2.
math::Vec3 at(const math::Mat4& m) { return {m.c[3][0], m.c[3][1], m.c[3][2]}; }

std::vector<math::Mat4> instances(const v::prep::FieldSource& f, const ReactSums& sums, float t = 0.0f) {
  std::vector<math::Mat4> out;
  render::cine::elements::field_instances(f, sums, t, out);
  return out;
}

void expect_point(math::Vec3 got, math::Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(FieldInstances, AnEmptyTableGivesNoMatrix) {
  for (const Layout layout : kLayouts) EXPECT_TRUE(instances(field_of(layout, 0), sums_of({})).empty());
}

// One copy means one column, where spacing by columns minus one would divide by zero; the copy has
// to land on the item's position instead.
TEST(FieldInstances, SingleColumnsAndShortHelixesSitAtTheCentre) {
  for (const Layout layout : {Layout::Grid, Layout::Wall}) {
    const auto one = instances(field_of(layout, 1), sums_of({}));
    ASSERT_EQ(one.size(), 1u);
    expect_point(at(one[0]), {1, 2, 3});
  }
  for (const std::size_t n : {1u, 2u})
    for (const math::Mat4& m : instances(field_of(Layout::Helix, n), sums_of({}))) EXPECT_NEAR(at(m).y, 2.0f, 1e-5f);
  // Four in a grid span the radius both ways; a wall stands upright.
  const auto grid = instances(field_of(Layout::Grid, 4), sums_of({}));
  // Four copies make two by two. With radius 2 the grid's corners are x = 1 ± 2 and z = 3 ± 2 at
  // the item's height.
  expect_point(at(grid[0]), {-1, 2, 1});
  expect_point(at(grid[3]), {3, 2, 5});
  // The wall spreads over x and y instead: copy 1 is at x = 1 + 2 and y = 2 - 2, with z still 3.
  expect_point(at(instances(field_of(Layout::Wall, 4), sums_of({}))[1]), {3, 0, 3});
}

TEST(FieldInstances, ASpreadSumOfMinusOneCollapsesEveryLayout) {
  for (const Layout layout : kLayouts)
    for (const math::Mat4& m : instances(field_of(layout, 9), sums_of({{Target::Spread, Signal::Energy, -1.0f}})))
      expect_point(at(m), {1, 2, 3});
}

// Radius 0.2 is small enough that the minimum span of 1 decides the wrap. Depth relative to the
// item then stays in the half-open range from -0.5 to 0.5, checked at times from 0 to 18.13.
TEST(FieldInstances, FlowOfASmallFieldWrapsWithinASpanOfOne) {
  v::prep::FieldSource f = field_of(Layout::Ring, 6, 0.2f);
  f.field.flow = 0.7f;
  for (int k = 0; k < 50; ++k)
    for (const math::Mat4& m : instances(f, sums_of({}), 0.37f * static_cast<float>(k))) {
      EXPECT_GE(at(m).z - 3.0f, -0.5f);
      EXPECT_LT(at(m).z - 3.0f, 0.5f);
    }
}

TEST(FieldInstances, ASpinReactTurnsCopiesOfAStillField) {
  const v::prep::FieldSource f = field_of(Layout::Ring, 3);
  const auto still = instances(f, sums_of({}));
  for (const math::Mat4& m : still) EXPECT_NEAR(m.c[0][0], 0.5f, 1e-6f) << "no turn although the phase is set";
  // The amount is 0, so the react adds no angle of its own; its presence alone makes each copy's
  // phase count.
  const auto spun = instances(f, sums_of({{Target::Spin, Signal::Energy, 0.0f}}));
  // Copy 1's phase 0.3 about y: the turn shows in the basis.
  EXPECT_NEAR(spun[1].c[0][0], 0.5f * std::cos(0.3f), 1e-5f);
  // A turn by 0.3 about y takes the x axis to (cos 0.3, 0, -sin 0.3); times size 0.5 that is about
  // (0.478, 0, -0.148).
  EXPECT_NEAR(spun[1].c[0][2], -0.5f * std::sin(0.3f), 1e-5f);
}

// The item's scale moves copies outward and enlarges them, while the Scale react only enlarges
// them. Copy 0 goes from (2, 0, 0) to (4, 0, 0), turns to (0, 0, -4) and is then moved by (1, 2,
// 3).
TEST(FieldInstances, RotationAndScaleOfTheItemCarryTheLayout) {
  v::prep::FieldSource f = field_of(Layout::Ring, 4);
  f.field.transform.rotation = {0.0f, 90.0f, 0.0f};
  f.field.transform.scale = 2.0f;
  const auto m = instances(f, sums_of({{Target::Scale, Signal::Energy, 1.0f}}));
  // Copy 0 at (R, 0, 0) turned a quarter about y, twice as far.
  expect_point(at(m[0]), {1, 2, -1});
  // Item scale 2, copy size 0.5 and a react factor of 1 + 1 give an axis length of 2.
  EXPECT_NEAR(math::length({m[0].c[1][0], m[0].c[1][1], m[0].c[1][2]}), 2.0f * 0.5f * 2.0f, 1e-5f);
}

// The transformer is off, so pieces keep their first placement.
core::runway::Runway runway_with(float repeat, float behind) {
  core::runway::Runway r;
  r.transform.enabled = false;
  r.repeat = repeat;
  r.behind = behind;
  return r;
}

std::vector<math::Mat4> piece_instances(const render::cine::elements::RunwayPiece& piece, const core::runway::Runway& runway,
                                        float camera_z) {
  std::vector<math::Mat4> out;
  render::cine::elements::runway_piece_instances(piece, 0, {runway, 5, camera_z, 2.0f, {}}, out);
  return out;
}

// Count is capped at 64 and links at 256, so 100 by 300 yields 16384 matrices, and mirroring
// doubles that after the caps.
TEST(RunwayPieceInstances, CableCopiesAndLinksAreCappedAndMirrored) {
  render::cine::elements::RunwayPiece piece;
  core::runway::Cable cable;
  cable.count = 100;
  cable.links = 300;
  piece.cable = cable;
  const core::runway::Runway runway = runway_with(0.0f, 0.0f);
  EXPECT_EQ(piece_instances(piece, runway, 0.0f).size(), 64u * 256u);
  piece.mirror = true;
  const auto mirrored = piece_instances(piece, runway, 0.0f);
  ASSERT_EQ(mirrored.size(), 2u * 64u * 256u);
  // Each mirror copy directly follows its original, with x negated and depth unchanged.
  EXPECT_FLOAT_EQ(mirrored[1].c[3][0], -mirrored[0].c[3][0]);
  EXPECT_FLOAT_EQ(mirrored[1].c[3][2], mirrored[0].c[3][2]);
  // The piece holds its own copy of the cable, so the changed count must be assigned again.
  // Mirroring is still on, and zero copies give no mirrored ones either.
  cable.count = 0;
  piece.cable = cable;
  EXPECT_TRUE(piece_instances(piece, runway, 0.0f).empty());
}

TEST(RunwayPieceInstances, EndlessDepthFollowsTheCameraOrWrapsByTheTile) {
  render::cine::elements::RunwayPiece piece;
  piece.base.position = {2.0f, 0.0f, -7.0f};
  struct Case {
    bool fixed;
    float repeat, behind, camera, want;
  };
  // A camera-fixed piece ignores the tile: -95 - 7 = -102. Otherwise a repeat of zero or less
  // leaves depth at -7, and a positive one shifts it by whole tiles to the last position not
  // beyond camera + behind. For camera -95 and behind 3 the limit is -92, so -7 - 90 = -97 fits
  // while -87 would not. At camera 0 the limit 3 is itself allowed.
  for (const Case c : {Case{true, 10.0f, 3.0f, -95.0f, -102.0f}, Case{true, 0.0f, 3.0f, 40.0f, 33.0f},
                       Case{false, 0.0f, 3.0f, -95.0f, -7.0f}, Case{false, -4.0f, 3.0f, 12.0f, -7.0f},
                       Case{false, 10.0f, 3.0f, 0.0f, 3.0f}, Case{false, 10.0f, 3.0f, -95.0f, -97.0f},
                       Case{false, 10.0f, 0.0f, 25.0f, 23.0f}}) {
    piece.camera_fixed = c.fixed;
    const auto m = piece_instances(piece, runway_with(c.repeat, c.behind), c.camera);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NEAR(m[0].c[3][2], c.want, 1e-4f) << c.fixed << " " << c.repeat << " " << c.camera;
  }
}

TEST(RunwayPieceInstances, TheSecondPlacementBlendsAndScaleStaysAboveAThousandth) {
  render::cine::elements::RunwayPiece piece;
  piece.base.scale = 0.0f;
  auto m = piece_instances(piece, runway_with(0.0f, 0.0f), 0.0f);
  // The lower bound keeps the basis from collapsing to zero, which would leave the matrix without
  // an inverse.
  EXPECT_FLOAT_EQ(m[0].c[0][0], 0.001f);
  // A transformer that is off never moves a piece to its second placement.
  piece.transformed = sc::Transform{{5, 5, 5}, {0, 90, 0}, 3.0f};
  m = piece_instances(piece, runway_with(0.0f, 0.0f), 0.0f);
  expect_point(at(m[0]), {0, 0, 0});
}

// The base placement is the origin, so the translation is the bob offset alone. The piece index 3
// enters the phase: fmod(1.11 + 0.5, 1) = 0.61 of a turn, and with a = 0.5 the piece sits near
// (-0.385, 0.5, -0.319).
TEST(RunwayPieceInstances, BobbingLiftsThePieceByItsAmplitude) {
  render::cine::elements::RunwayPiece piece;
  piece.bob = true;
  const core::runway::Runway runway = runway_with(0.0f, 0.0f);
  std::vector<math::Mat4> out;
  render::cine::elements::runway_piece_instances(piece, 3, {runway, 5, 0.0f, 1.0f, {0, 0, 1.0f, 0.5f}}, out);
  const float a = (0.65f + 0.35f) * 0.5f;
  const float psi = 2.0f * std::numbers::pi_v<float> * std::fmod(0.37f * 3.0f + 0.5f, 1.0f);
  expect_point(at(out[0]), {a * std::cos(psi), a, a * std::sin(psi)});
}

}  // namespace
