// The fractal tunnel's program: its polygon radius, its vertices against a
// reference of the ring geometry (every ring assembled, where no hash moves
// it), assembly, the held form and the direction of flight through the
// harness, the panel's light against a reference of the folds, and the
// fly-through and held forms drawn at 64 x 36 against goldens (rewritten
// with ZZ_UPDATE_GOLDENS=1, then looked at before they are committed).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "render/detail/frame/math.hpp"
#include "test_support/golden.hpp"
#include "world_fixture.hpp"

namespace render_test {
namespace {

namespace cine = render::cine;
using render::frame::math::Vec3;

using render::frame::math::kTwoPi;

// Gives the distance from centre to outline at angle a for a regular polygon whose corners lie at
// radius 1. The angle is wrapped into one side and measured from that side's middle. For four
// sides at 45 degrees x is 0 and the result is cos(45 degrees), about 0.707; at angle 0 it is 1.
// Fewer than three sides count as three.
float tun_poly(float a, float n) {
  const float s = kTwoPi / std::max(n, 3.0f);
  // Using floor instead of fmod keeps negative angles in the same range from 0 to s.
  const float x = a - s * std::floor(a / s) - 0.5f * s;
  return std::cos(0.5f * s) / std::cos(x);
}

// The tunnel sits at element 1, the index that the vertices helper and the golden draws use. The
// eye is off the axis and at z = 2, so a mistake in the eye's offset or in the sign of the flight
// shows.
CineRecords tunnel_scene(const cine::Elem& row, float dirz = 1.0f) {
  CineRecords r = world_camera({0.1f, 0.05f, 2.0f}, {0.0f, 0.0f, dirz});
  r.elems = {cine::Elem{}, row};
  return r;
}

struct RingVertex {
  Vec3 world;
  float ahead;
  float u, v;
  bool culled;
};

// Vertex `index` of an assembled tunnel (presence 1: no ring is out of place).
RingVertex ring_vertex(const CineRecords& r, const cine::Elem& e, std::uint32_t index) {
  // A ring has two parts, the panels and then the lips, each with six vertices per panel around.
  // With 5 panels a part is 30 vertices and a ring 60: index 100 is ring 1, part 1, column 1,
  // corner 4.
  const std::uint32_t around = std::max(static_cast<std::uint32_t>(e.a[2]), 1u), cells = around * 6;
  const std::uint32_t ring = index / (2 * cells), rest = index % (2 * cells), part = rest / cells;
  const float column = static_cast<float>((rest % cells) / 6);
  static constexpr float corners[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
  const float qx = corners[rest % 6][0], qy = corners[rest % 6][1];
  const float spacing = e.a[3], dirz = r.frame.fwd[2] > 0 ? 1.0f : -1.0f;
  // The eye's distance along the flight plus the flow decides which ring comes first. At z = 2
  // with flow 1.4 and spacing 1 this is 3.4, so the first ring has id 3 and starts 0.4 behind the
  // eye. Hence the case named for odd rings.
  const float along = r.frame.eye[2] * dirz + e.i[2];
  const float id = std::floor(along / spacing) + static_cast<float>(ring);
  const float ad0 = id * spacing - along;
  // Testing for 0 holds for negative ids as well: -3 % 2 is -1, which counts as odd.
  const bool even = static_cast<std::int64_t>(id) % 2 == 0;
  // At d[3] = 0 odd rings turn with the even ones, at 0.5 they stand still and at 1 they turn the
  // other way.
  const float spin = even ? e.d[2] : e.d[2] * (1.0f - 2.0f * e.d[3]);
  const float rot = spin + e.d[0] * ad0 / spacing;
  const float angle = (column + qx) / static_cast<float>(around) * kTwoPi;
  // The two outlines are blended by radius, not by number of sides, so the shape changes smoothly
  // between them.
  const float shape = std::lerp(tun_poly(angle, e.b[2]), tun_poly(angle, e.b[3]), e.c[0]);
  // Even rings grow by the share d[1] and odd ones shrink by it, which leaves a step between
  // neighbours.
  const float rad = e.b[0] * (1.0f + (even ? e.d[1] : -e.d[1])) * shape;
  // Panels run along the flight for the share b[1] of the spacing. Lips stay in the plane where
  // the ring starts and reach inwards instead, by the share j[2] of the radius.
  const float t = part == 0 ? qy * e.b[1] * spacing : 0.0f;
  const float radius = part == 0 ? rad : rad * (1.0f - e.j[2] * qy);
  const float ad = ad0 + t;
  return {{e.i[0] + std::cos(angle + rot) * radius, e.i[1] + std::sin(angle + rot) * radius, r.frame.eye[2] + dirz * ad},
          ad, (column + qx) / static_cast<float>(around), qy, e.j[3] > 0 && ad0 + spacing < e.j[3]};
}

// With x = 2 and w = 1 the point lies outside the clip volume. When the three corners of a
// triangle share this position, nothing of it is drawn.
bool culled(const WorldResult& v) { return v.r[0] == Vec4{2, 2, 2, 1}; }

class TunnelTest : public WorldGpuTest {
 protected:
  // Runs the vertex program for the given indices on element 1 and returns the results in the same
  // order.
  std::vector<WorldResult> vertices(const CineRecords& r, const std::vector<std::uint32_t>& indices) {
    std::vector<WorldCase> cases;
    for (const std::uint32_t i : indices) cases.push_back({{kTunVertex, i, 1, 0}, {}, {}});
    return probe(r, cases);
  }
  std::vector<std::uint32_t> every_vertex(const cine::Elem& e) {
    std::vector<std::uint32_t> all(tunnel_verts(e));
    for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
  }
};

TEST_F(TunnelTest, PolygonRadiusIsOneAtTheCornersAndTheApothemAtMidSide) {
  struct Case {
    float sides, angle, expected;
  };
  const float third = kTwoPi / 3.0f;
  // Covers corners, where the radius is 1, and the middles of sides, where it is the cosine of
  // half a side's angle: 0.5 for three sides. The last three cases have 2, 0 and -5 sides and must
  // act as triangles.
  const std::vector<Case> cases{
      {3, 0, 1},                 {3, 0.5f * third, 0.5f},        {3, third, 1},
      {4, 0.25f * kTwoPi, 1},      {4, 0.125f * kTwoPi, std::cos(0.125f * kTwoPi)},
      {6, 1.5f * kTwoPi / 6.0f, std::cos(kTwoPi / 12.0f)},           {8, kTwoPi / 8.0f, 1},
      {2, 0.5f * third, 0.5f},   {0, 0.5f * third, 0.5f},        {-5, third, 1}};
  std::vector<WorldCase> probes;
  for (const Case& c : cases) probes.push_back({{kTunPoly, 0, 0, 0}, {c.angle, c.sides, 0, 0}, {}});
  const auto results = probe(probes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_NEAR(results[i].r[0][0], cases[i].expected, 1e-5f) << cases[i].sides << " sides at " << cases[i].angle;
  }
}

TEST_F(TunnelTest, VerticesFollowTheRingGeometryInEitherDirectionOfFlight) {
  struct Case {
    const char* name;
    float dirz, around, spacing, flow;
  };
  const std::vector<Case> cases{{"along +z", 1, 6, 1.5f, 0.7f},
                                {"along -z", -1, 5, 2.0f, 3.1f},
                                {"around 0 acts as 1", 1, 0, 1.0f, 0.2f},
                                {"odd rings first", 1, 3, 1.0f, 1.4f}};
  for (const Case& c : cases) {
    cine::Elem e = tunnel_row();
    // The row has five rings, and each of their vertices is compared, so both parts and both
    // parities are covered.
    e.a = {41, 5, c.around, c.spacing};
    e.i[2] = c.flow;
    const CineRecords r = tunnel_scene(e, c.dirz);
    const auto indices = every_vertex(e);
    const auto got = vertices(r, indices);
    for (std::size_t n = 0; n < indices.size(); ++n) {
      const RingVertex want = ring_vertex(r, e, indices[n]);
      const WorldResult& v = got[n];
      const std::string where = std::string(c.name) + ", vertex " + std::to_string(indices[n]);
      EXPECT_NEAR(v.r[1][0], want.world.x, 1e-4f) << where;
      EXPECT_NEAR(v.r[1][1], want.world.y, 1e-4f) << where;
      EXPECT_NEAR(v.r[1][2], want.world.z, 1e-4f) << where;
      EXPECT_NEAR(v.r[1][3], want.ahead, 1e-4f) << where;
      EXPECT_NEAR(v.r[2][0], want.u, 1e-6f) << where;
      EXPECT_EQ(v.r[2][1], want.v) << where;
      EXPECT_EQ(v.r[2][2], 1.0f) << where << ": assembled";
      // The rings lie in front of the camera, whichever way it looks.
      EXPECT_GT((v.r[1][2] - r.frame.eye[2]) * c.dirz, -c.spacing) << where;
    }
  }
}

TEST_F(TunnelTest, EqualSidesKeepOnePolygonAndTheMorphMovesTheOutlineSmoothly) {
  cine::Elem e = tunnel_row();
  e.a[1] = 2;
  const auto indices = every_vertex(e);
  // Each call changes only the target sides and the morph of one base row, so any difference
  // between results comes from those two.
  const auto at_morph = [&](float sides_to, float morph) {
    cine::Elem m = e;
    m.b[3] = sides_to;
    m.c[0] = morph;
    return vertices(tunnel_scene(m), indices);
  };
  // With six sides at both ends of the morph, blending must leave the outline where it was.
  const auto flat = at_morph(6, 0.0f), flat_morphed = at_morph(6, 0.8f);
  // These two lie on either side of one half, where the kaleidoscope changes its sides at once.
  // The outline must not jump along with it.
  const auto below = at_morph(4, 0.49f), above = at_morph(4, 0.51f), whole = at_morph(4, 1.0f);
  float largest_step = 0.0f, largest_morph = 0.0f;
  for (std::size_t n = 0; n < indices.size(); ++n) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(flat[n].r[1][k], flat_morphed[n].r[1][k], 1e-5f) << "vertex " << n;
      largest_step = std::max(largest_step, std::abs(below[n].r[1][k] - above[n].r[1][k]));
      largest_morph = std::max(largest_morph, std::abs(flat[n].r[1][k] - whole[n].r[1][k]));
    }
  }
  // Without a visible morph the limit below would say nothing, so the whole change has to be
  // sizeable first.
  EXPECT_GT(largest_morph, 0.1f);
  // From 0.49 to 0.51 a straight blend moves by 2 percent of the whole change, well under the 5
  // percent allowed.
  EXPECT_LT(largest_step, 0.05f * largest_morph);
}

TEST_F(TunnelTest, TheKaleidoscopeSwitchesItsSidesWhenTheMorphPassesOneHalf) {
  struct Case {
    float morph, sides;
  };
  // The change comes only above one half: exactly 0.5 still uses the first polygon's six sides.
  const std::vector<Case> cases{{0.0f, 6}, {0.49f, 6}, {0.5f, 6}, {0.51f, 4}, {1.0f, 4}};
  const float u = 0.13f;
  std::vector<WorldCase> probes;
  CineRecords r = tunnel_scene(tunnel_row());
  // Elements 0 and 1 stay as the scene made them, and case n uses element 2 + n.
  r.elems.resize(2 + cases.size());
  for (std::size_t n = 0; n < cases.size(); ++n) {
    r.elems[2 + n] = tunnel_row();
    r.elems[2 + n].c[0] = cases[n].morph;
    probes.push_back({{kTunShade, 0, static_cast<std::uint32_t>(2 + n), 0}, {u, 0.3f, 1, 1}, {0.01f, 0.01f, 0.01f, 0}});
  }
  const auto results = probe(r, probes);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    // At u = 0.13 six sides give 0.78 of a panel and x = 0.56, while four give 0.52 and x = 0.04,
    // so the two are easy to tell apart.
    const float x = std::abs(u * cases[n].sides - std::floor(u * cases[n].sides) - 0.5f) * 2.0f;
    EXPECT_NEAR(results[n].r[1][0], x, 1e-5f) << "morph " << cases[n].morph;
  }
}

TEST_F(TunnelTest, HeldDepthCullsTheRingsWhoseFarEdgeIsNearer) {
  for (const float held : {0.0f, 4.0f, 9.5f}) {
    cine::Elem e = tunnel_row();
    e.j[3] = held;
    const CineRecords r = tunnel_scene(e);
    std::vector<std::uint32_t> ring_starts;
    const std::uint32_t per_ring = tunnel_verts(e) / static_cast<std::uint32_t>(e.a[1]);
    for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(e.a[1]); ++k) {
      // Takes one vertex from the panels and one from the lips of each ring. Culling goes by ring,
      // so both must agree.
      for (const std::uint32_t offset : {0u, per_ring / 2 + 5}) ring_starts.push_back(k * per_ring + offset);
    }
    const auto got = vertices(r, ring_starts);
    int culled_count = 0;
    for (std::size_t n = 0; n < ring_starts.size(); ++n) {
      const bool want = ring_vertex(r, e, ring_starts[n]).culled;
      EXPECT_EQ(culled(got[n]), want) << "held " << held << ", vertex " << ring_starts[n];
      culled_count += want ? 1 : 0;
    }
    // A held depth of 0 turns culling off. For the others at least one ring must be culled, or the
    // comparison above could pass without testing it.
    if (held == 0.0f) {
      EXPECT_EQ(culled_count, 0);
    } else {
      EXPECT_GT(culled_count, 0) << held;
    }
  }
}

TEST_F(TunnelTest, PresenceZeroLeavesEveryRingDarkAndOneAssemblesEveryRing) {
  struct Case {
    float presence;
    bool assembled;
  };
  for (const Case c : {Case{0.0f, false}, Case{1.0f, true}}) {
    cine::Elem e = tunnel_row();
    // Many rings are used because a ring's assembly may depend on its own hash, and a single stray
    // ring at either end should show.
    e.a[1] = 200;
    e.e[2] = c.presence;
    std::vector<std::uint32_t> ring_starts;
    // The first vertex of a ring is enough, as only the ring's assembly value is read. Multiplying
    // before dividing keeps the step exact.
    for (std::uint32_t k = 0; k < 200; ++k) ring_starts.push_back(k * tunnel_verts(e) / 200);
    const auto got = vertices(tunnel_scene(e), ring_starts);
    for (std::size_t n = 0; n < got.size(); ++n) {
      EXPECT_EQ(got[n].r[2][2], c.assembled ? 1.0f : 0.0f) << "presence " << c.presence << ", ring " << n;
    }
  }
}

// The panel's light by the folds, for footprints px (fold start), pw (uv.y), cw (x).
std::array<float, 3> panel_light(const cine::Elem& e, float u, float v_in, float ahead, float assembly, int part,
                                 float px, float pw, float cw) {
  const float n = e.c[0] > 0.5f ? e.b[3] : e.b[2];
  const float f = u * n - std::floor(u * n);
  // Folds a panel about its middle: x is 0 there and 1 at both edges. At u = 1/6 with six sides
  // the point is on an edge and x is 1.
  const float x = std::abs(f - 0.5f) * 2.0f;
  // On the lip v runs from 1 down to 0.5, so an input of 0.6 reads the pattern at 0.7.
  const float v = part == 0 ? v_in : 1.0f - 0.5f * v_in;
  const float zoom = std::exp(-e.e[0]);
  float qx = (x - 0.5f) * zoom, qy = (v - 0.5f) * zoom;
  float sc = 1.0f, lines = 0.0f, dots = 0.0f;
  const float lw = e.f[3];
  // A fractional count rounds up, so 2.5 gives three folds, and anything above six gives six.
  for (int k = 0; k < 6 && static_cast<float>(k) < e.c[3]; ++k) {
    // Taking absolute values mirrors the point into one quadrant before the shift; the turn and
    // scaling that follow make the next mirror cut at another angle.
    qx = std::abs(qx) - 0.42f;
    qy = std::abs(qy) - 0.27f;
    const float rx = std::cos(e.c[1]) * qx - std::sin(e.c[1]) * qy, ry = std::sin(e.c[1]) * qx + std::cos(e.c[1]) * qy;
    qx = rx * e.c[2];
    qy = ry * e.c[2];
    // Keeps the total scale so far. The footprint px is measured before the folds, so it has to
    // grow by the same factor for edges to stay equally soft on screen.
    sc *= e.c[2];
    // Each fold is fainter than the one before, from 1 for the first down to 0.1 for the sixth.
    const float aa = 1.5f * px * sc, lv = 1.0f - 0.18f * static_cast<float>(k);
    // Lines are drawn by the distance to the nearer axis, dots by the distance to the origin with
    // twice the width. The brightest fold wins, so overlapping folds do not add up.
    lines = std::max(lines, lv * (1.0f - smooth_step(lw, lw + aa, std::min(std::abs(qx), std::abs(qy)))));
    dots = std::max(dots, lv * (1.0f - smooth_step(2 * lw, 2 * lw + aa, std::hypot(qx, qy))));
  }
  // Only panels have rims, along both edges of v. An input of 0.005 is inside the 0.012 band and
  // so fully lit.
  const float rim = part == 0 ? 1.0f - smooth_step(0.012f, 0.012f + 1.5f * pw, std::min(v_in, 1.0f - v_in)) : 0.0f;
  const float corner = 1.0f - smooth_step(0.015f, 0.015f + 1.5f * cw, 1.0f - x);
  const float total = e.a[1] * e.a[3], ds = std::clamp(ahead / total, 0.0f, 1.0f);
  // Without the flip the weight falls from 1 at the eye to 0.25 at the far end; with the flip it
  // rises from 0.25 to 1.
  const float weight = std::lerp(1.0f - 0.75f * ds, 0.25f + 0.75f * ds, e.e[1]);
  const float fade = 1.0f - smooth_step(e.i[3] * total, total, ahead);
  // When a depth is held, light rises from nothing there to full two spacings further on, which
  // softens the edge of the opening.
  const float near = e.j[3] > 0 ? smooth_step(e.j[3], e.j[3] + 2.0f * e.a[3], ahead) : 1.0f;
  std::array<float, 3> out{};
  for (std::size_t k = 0; k < 3; ++k) {
    // Rims and corners reach at most 0.7 of a full line. The three gains are capped at 2.5, 2 and
    // 0.1, so a line gain of 9 gives the same light as 2.5.
    const float c = e.f[k] * std::max(lines, 0.7f * std::max(rim, corner)) * std::min(e.j[0], 2.5f) +
                    e.g[k] * dots * std::min(e.g[3], 2.0f) + e.h[k] * 0.12f * std::min(e.h[3], 0.1f);
    out[k] = c * weight * fade * near * e.e[3] * assembly;
  }
  return out;
}

TEST_F(TunnelTest, PanelLightFollowsTheFoldsRimsCornersAndDepthWeighting) {
  struct Case {
    const char* name;
    float iterations, u, v, ahead;
    int part;
    float flip = 0, held = 0, line_gain = 1.6f;
  };
  const std::vector<Case> cases{
      {"no folds, panel middle: the tint alone", 0, 0.04f, 0.5f, 3, 0},
      {"no folds, on the rim", 0, 0.05f, 0.005f, 3, 0},
      {"no folds, on a corner", 0, 1.0f / 6.0f, 0.5f, 3, 0},
      {"one fold", 1, 0.1f, 0.3f, 2, 0},
      {"four folds on the lip", 4, 0.37f, 0.6f, 5, 1},
      {"six folds", 6, 0.61f, 0.77f, 8, 0},
      {"nine folds act as six", 9, 0.61f, 0.77f, 8, 0},
      {"far end lit by the flip", 4, 0.22f, 0.4f, 16, 0, 1},
      {"inside the held opening", 4, 0.22f, 0.4f, 5.5f, 0, 0, 4},
      {"line gain capped", 3, 0.3f, 0.1f, 2, 0, 0, 0, 9}};
  // The scene already holds two elements, so the rows added below start at 2, the offset used
  // again when the results are compared.
  CineRecords r = tunnel_scene(tunnel_row());
  std::vector<WorldCase> probes;
  for (const Case& c : cases) {
    cine::Elem e = tunnel_row();
    e.c[3] = c.iterations;
    e.e[1] = c.flip;
    e.j[3] = c.held;
    e.j[0] = c.line_gain;
    r.elems.push_back(e);
    probes.push_back({{kTunShade, 0, static_cast<std::uint32_t>(r.elems.size() - 1), static_cast<std::uint32_t>(c.part)},
                      {c.u, c.v, c.ahead, 0.8f},
                      {0.004f, 0.003f, 0.02f, 0}});
  }
  const auto results = probe(r, probes);
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const auto want = panel_light(r.elems[2 + n], cases[n].u, cases[n].v, cases[n].ahead, 0.8f, cases[n].part, 0.004f,
                                  0.003f, 0.02f);
    for (std::size_t k = 0; k < 3; ++k) {
      // The tolerance has a fixed part for dark channels and a relative part for bright ones.
      EXPECT_NEAR(results[n].r[0][k], want[k], 2e-3f + 2e-3f * want[k]) << cases[n].name << ", channel " << k;
    }
  }
  // The tint alone in the third channel, before any weighting by depth: 0.5 * 0.12 * 0.1 = 0.006,
  // where 0.1 is the cap on the tint's gain.
  const float tint = 0.5f * 0.12f * 0.1f;
  EXPECT_LT(results[0].r[0][2], 1.01f * tint) << "a folded panel without folds is black but for its tint";
  EXPECT_EQ(results[5].r[0], results[6].r[0]) << "at most six folds";
}

class TunnelGoldenTest : public TunnelTest, public ::testing::WithParamInterface<float> {};

TEST_P(TunnelGoldenTest, TheTunnelDrawnFlyingThroughAndHeld) {
  cine::Elem e = tunnel_row();
  e.a = {41, 16, 8, 1.2f};
  e.e[2] = 0.85f;
  e.e[3] = 0.3f;
  // A parameter of 0 leaves all rings in place for the fly-through; 3 opens the tunnel up to that
  // depth.
  e.j[3] = GetParam();
  const auto pixels = opaque_picture(draw_worlds(tunnel_scene(e), {{World::Tunnel, tunnel_verts(e), 1}}));
  // The name depends only on whether a depth is held, so a further positive parameter would be
  // compared with the same golden as 3.
  const std::string name = GetParam() > 0 ? "world-tunnel-held" : "world-tunnel-fly";
  EXPECT_TRUE(test_support::matches_golden(name, kWorldWidth, kWorldHeight, pixels, {.levels = 2, .share = 0.01}));
}

INSTANTIATE_TEST_SUITE_P(Forms, TunnelGoldenTest, ::testing::Values(0.0f, 3.0f));

}  // namespace
}  // namespace render_test
