// The piece pose of element parts: actions, blinks, hinges and the prism tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "element_rig_fixture.hpp"
#include "render/detail/cine/elements/piece_pose.hpp"

namespace {

namespace el = render::cine::elements;
namespace math = render::frame::math;
using element_rig_fixture::at_bar;
using element_rig_fixture::meta_at;
using element_rig_fixture::part;
using el::Kind;

// Poses one sub-mesh at a chosen bar and checks the matrix, share and glow that come back. Most
// tests build a rig from steady settings and turn on a single one, so any difference from rest
// comes from that setting. The result is empty when the part is not shown or the sub-mesh does not
// exist, so tests may only dereference it well inside a run.
std::optional<el::PiecePose> pose(const el::ElementsRig& rig, std::size_t p, std::size_t c, const el::Run& run, float bar,
                                  render::cine::materials::Palette palette = {}) {
  const render::cine::materials::PaletteRows rows{};
  return el::element_piece_pose(rig, p, c, run, at_bar(bar), 0.5f, rows, palette);
}

// Matrices are stored by column, with the move in column 3. The small tolerance lets two poses
// reached by different arithmetic count as equal.
bool same_matrix(const math::Mat4& a, const math::Mat4& b) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      if (std::abs(a.c[c][r] - b.c[c][r]) > 1e-5f) return false;
  return true;
}

// A floating and an attached part at one place, each a single sub-mesh.
el::ElementsRig two_kinds(float morph) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.morph = morph;
  return element_rig_fixture::rig(
      s, {part("float", Kind::Floating, {meta_at({0.3f, 0, 0})}), part("worn", Kind::Attached, {meta_at({0.3f, 0, 0})})});
}

// The two rigs differ only in morph, so wherever their poses differ an action is at work.
TEST(ElementPiecePose, OnlyFloatingPartsActAndOnlyStrictlyInsideTheirRun) {
  const el::ElementsRig still = two_kinds(0.0f), busy = two_kinds(1.0f);
  for (std::size_t p = 0; p < 2; ++p) {
    const el::Run run{p, 2.0f, 8.0f};
    for (int bar = 2; bar < 8; ++bar) {
      const float mid = static_cast<float>(bar) + 0.5f;
      // The run covers bars 2 to 7, and its first and last bars are left without actions, so only
      // bars 3 to 6 act. Part 1 is attached and never does.
      const bool acts = p == 0 && bar > 2 && bar < 7;
      EXPECT_EQ(!same_matrix(pose(still, p, 0, run, mid)->matrix, pose(busy, p, 0, run, mid)->matrix), acts)
          << "part " << p << " bar " << bar;
      // On the bar line every action is at rest.
      if (bar > 2) {
        // Bar 2 is left out because the part has no share at the run's first instant. The pose is
        // then empty and must not be dereferenced.
        EXPECT_TRUE(same_matrix(pose(still, p, 0, run, bar)->matrix, pose(busy, p, 0, run, bar)->matrix)) << bar;
      }
    }
  }
}

// A sub-mesh normally has a direction away from its part's centre to be pushed along. Here the two
// points are the same, so the direction falls back to the tumble axis, +y in the fixture.
TEST(ElementPiecePose, APartAtItsOwnCentrePushesAlongItsTumbleAxis) {
  const el::ElementsRig rig = two_kinds(1.0f);  // part 0's centre is its only sub-mesh
  // The run is far longer than the bars looped over, so its last bar, which has no action, is
  // never reached.
  const el::Run run{0, 0.0f, 400.0f};
  int pushes = 0;
  for (int bar = 1; bar < 200; ++bar) {
    const math::Mat4 m = pose(rig, 0, 0, run, static_cast<float>(bar) + 0.5f)->matrix;
    math::Mat4 turn = m;
    // Clearing the move leaves turn and scale alone; if those are the identity, the action was a
    // push.
    turn.c[3] = {0, 0, 0, 1};
    if (!same_matrix(turn, math::kIdentity)) continue;  // only a push moves without turning or scaling
    ++pushes;
    EXPECT_NEAR(m.c[3][0], 0.0f, 1e-6f);
    // The matrix holds the move from the resting place and not the position, so the part's x of
    // 0.3 does not show in it.
    EXPECT_NEAR(m.c[3][1], 0.18f, 1e-5f);
    EXPECT_NEAR(m.c[3][2], 0.0f, 1e-6f);
  }
  // Guards against a loop that skipped every bar and so checked nothing.
  EXPECT_GT(pushes, 10);
}

TEST(ElementPiecePose, NoMetaOrNoShareGivesNoPose) {
  const el::ElementsRig rig = two_kinds(0.0f);
  // The part has one sub-mesh, so index 1 has no meta.
  EXPECT_FALSE(pose(rig, 0, 1, {0, 0.0f, 8.0f}, 4.0f));
  EXPECT_FALSE(pose(rig, 0, 0, {0, 2.0f, 8.0f}, 2.0f));  // the run's first instant
  EXPECT_FALSE(pose(rig, 0, 0, {0, 2.0f, 8.0f}, 8.5f));  // gone again
  EXPECT_FLOAT_EQ(pose(rig, 0, 0, {0, 2.0f, 8.0f}, 5.0f)->share, 1.0f);
}

// The hinge's turn of +x at `bar`: it opens toward +y.
math::Vec3 hinge_turn(const el::ElementsRig& rig, std::size_t p, std::size_t c, const el::Run& run, float bar) {
  // The vector transform leaves the move out and normalizing takes away the scale, so only the
  // turn remains.
  const math::Mat4 m = pose(rig, p, c, run, bar)->matrix;
  return math::normalize_or(math::transform_vector(m, {1, 0, 0}), {});
}

render::gear::PartMeta hinged(render::gear::HingeKind drive, std::array<float, 3> at = {0, 0, 0}) {
  render::gear::PartMeta m = meta_at(at);
  // A quarter turn about +z takes +x to +y. The y value of the turned vector therefore tells how
  // far the hinge is open.
  m.hinge = render::gear::Hinge{{0, 0, 0}, drive, {0, 0, 1}, 90.0f};
  return m;
}

TEST(ElementPiecePose, AFlightDrivenHingeIsOpenAwayAndClosedInPlace) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.morph = 0.0f;
  s.assemble_beats = 1.0f;
  s.flight = 1.0f;  // flown in over the run's first beat
  s.snap = 0.0f;
  const el::ElementsRig rig = element_rig_fixture::rig(
      s, {part("lid", Kind::Floating, {hinged(render::gear::HingeKind::Fold)})});
  const el::Run run{0, 0.0f, 100.0f};
  // Bar 0.0025 is beat 0.01, and the flight lasts one beat. The hinge is then still about 99
  // percent open, close enough to +y for the tolerance.
  const math::Vec3 away = hinge_turn(rig, 0, 0, run, 0.0025f);  // share 0.01
  EXPECT_NEAR(away.y, 1.0f, 1e-3f);
  const math::Vec3 home = hinge_turn(rig, 0, 0, run, 10.0f);
  EXPECT_NEAR(home.x, 1.0f, 1e-6f);
}

// A blink is decided by beat and group. Members of a group must always agree, while another group
// has to differ at least once.
TEST(ElementPiecePose, SubMeshesOfOneGroupBlinkTogetherAndUngroupedOnesShareOneKey) {
  core::elements::Elements s = element_rig_fixture::steady();
  s.morph = 0.0f;
  s.blink = 1.0f;  // a quarter of the beats
  using render::gear::HingeKind;
  // Part 0: one group (id 0) of two close sub-meshes; part 1: its own group
  // (id 64); part 2: attached, so in no group.
  const el::ElementsRig rig = element_rig_fixture::rig(
      s, {part("pair", Kind::Floating, {hinged(HingeKind::Blink), hinged(HingeKind::Blink, {0.1f, 0, 0})}),
          part("other", Kind::Floating, {hinged(HingeKind::Blink)}),
          part("worn", Kind::Attached, {hinged(HingeKind::Blink)})});
  ASSERT_EQ(rig.groups[0].size(), 1u);
  int blinks = 0, apart = 0;
  // 200 beats are sampled, all well inside the run. A quarter of them would be 50 blinks, and the
  // limits of 20 and 80 leave room for chance.
  for (int beat = 8; beat < 208; ++beat) {
    const float bar = (static_cast<float>(beat) + 0.15f) / 4.0f;
    const bool first = hinge_turn(rig, 0, 0, {0, 0, 100}, bar).y > 0.5f;
    EXPECT_EQ(first, hinge_turn(rig, 0, 1, {0, 0, 100}, bar).y > 0.5f) << beat;
    // The attached part has no group, yet it blinks in step with group 0.
    EXPECT_EQ(first, hinge_turn(rig, 2, 0, {2, 0, 100}, bar).y > 0.5f) << beat;
    blinks += first;
    apart += first != (hinge_turn(rig, 1, 0, {1, 0, 100}, bar).y > 0.5f);
  }
  EXPECT_GT(blinks, 20);
  EXPECT_LT(blinks, 80);
  EXPECT_GT(apart, 0);
}

// The mix grows as 0.7 times the prism setting and stops at 1. At 0.5 it is 0.35, which leaves
// 0.65 of the glow and adds 0.35 x 0.5 = 0.175 blue. At 1.5 it would be 1.05, so the palette
// colour takes over fully.
TEST(ElementPiecePose, ThePrismTurnsTheGlowTowardThePalette) {
  const std::vector<core::scene::LinearRgb> palette{{1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}};
  struct Case {
    float prism;
    math::Vec3 want;
  };
  const math::Vec3 glow{0.5f, 0.25f, 0.0f};
  for (const Case& c : {Case{0.0f, glow}, Case{1.5f, {0, 0, 0.5f}}, Case{0.5f, glow * 0.65f + math::Vec3{0, 0, 0.175f}}}) {
    core::elements::Elements s = element_rig_fixture::steady();
    s.morph = 0.0f;
    s.prism = c.prism;
    auto meta = meta_at({0, 0, 0});
    meta.emissive = {glow.x, glow.y, glow.z};
    const el::ElementsRig rig = element_rig_fixture::rig(s, {part("glow", Kind::Floating, {meta})});
    // Bar 5 takes palette entry (0 + 0 + 5) mod 3.
    const math::Vec3 e = pose(rig, 0, 0, {0, 0, 100}, 5.5f, palette)->emissive;
    EXPECT_NEAR(e.x, c.want.x, 1e-5f) << c.prism;
    EXPECT_NEAR(e.y, c.want.y, 1e-5f) << c.prism;
    EXPECT_NEAR(e.z, c.want.z, 1e-5f) << c.prism;
  }
  // With an empty palette there is no entry to pick, and the glow stays as it was.
  EXPECT_EQ(el::prism_tint(glow, {}, 3, 1.0f), glow);
  // A part without glow stays dark, even at full prism.
  EXPECT_EQ(el::prism_tint({}, palette, 3, 1.0f), math::Vec3{});
}

}  // namespace
