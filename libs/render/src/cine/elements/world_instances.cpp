// Every world kind's layout. The draws of one world come from one stream in a
// fixed order, so a skipped object uses up only the draws before its test and
// the same record and scene seed always give the same world.
#include "render/detail/cine/elements/world_instances.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "core/rng.hpp"
#include "core/splitmix.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::elements {
namespace {

using frame::math::Quat;
using frame::math::Vec3;
using world::GInst;
using core::visuals::WorldKind;

constexpr std::uint64_t kWorldSalt = 0x574F524C;  // "WORL"
using frame::math::kTwoPi;
const Vec3 kUp{0.0f, 1.0f, 0.0f};

std::uint32_t count_of(float value) { return base::saturate_cast<std::uint32_t>(value); }

// Single draws and rng.below share one state, so adding, removing or reordering any draw changes
// everything generated after it.
struct Stream {
  core::rng::Rng rng;
  float draw() { return core::unit_float(core::next_draw(rng.state)); }
};

// Each rotation axis is multiplied by its own scale, so the scale acts along the object's own axes
// before it is turned and moved.
GInst instance(Quat rotation, Vec3 scale, Vec3 at, Vec4 tint, Vec4 prm) {
  const auto axes = frame::math::columns(rotation);
  GInst out;
  out.m0 = {axes[0].x * scale.x, axes[0].y * scale.x, axes[0].z * scale.x, 0.0f};
  out.m1 = {axes[1].x * scale.y, axes[1].y * scale.y, axes[1].z * scale.y, 0.0f};
  out.m2 = {axes[2].x * scale.z, axes[2].y * scale.z, axes[2].z * scale.z, 0.0f};
  out.m3 = {at.x, at.y, at.z, 1.0f};
  out.col = tint;
  out.prm = prm;
  return out;
}

GInst box(Vec3 scale, Vec3 at, float emissive, float ordinal, float seed) {
  return instance(Quat{}, scale, at, {1, 1, 1, emissive}, {ordinal, seed, 0, 0});
}

// The shortest rotation turning unit `a` onto unit `b`; a half turn about a
// perpendicular axis for opposite vectors.
Quat rotation_arc(Vec3 a, Vec3 b) {
  const float d = frame::math::dot(a, b);
  // For opposite vectors the cross product vanishes and 1 + d is near 0, so the general formula
  // below would have nothing to normalize.
  if (d < -0.999999f) {
    Vec3 axis = frame::math::cross({1, 0, 0}, a);
    // If a lies along x, the first cross product is zero and y serves instead.
    if (frame::math::length(axis) < 1e-6f) axis = frame::math::cross({0, 1, 0}, a);
    return frame::math::axis_angle(frame::math::normalize_or(axis, {0, 0, 1}), std::numbers::pi_v<float>);
  }
  const Vec3 c = frame::math::cross(a, b);
  // Normalizing (a x b, 1 + d) gives the half-angle quaternion without trigonometry. Perpendicular
  // vectors give w = 1 and a vector part of length 1, which is a quarter turn.
  return frame::math::normalize(Quat{c.x, c.y, c.z, 1.0f + d});
}

// Two unit vectors completing `n` to an orthonormal basis, without a branch
// on the direction's size (copysign keeps it continuous).
std::array<Vec3, 2> basis_of(Vec3 n) {
  const float sign = std::copysign(1.0f, n.z);
  // The sign matches n.z, so the divisor is at least 1 in size for either direction. For n = (0,
  // 0, 1), a is -0.5 and the basis is x and y.
  const float a = -1.0f / (sign + n.z);
  const float b = n.x * n.y * a;
  return {Vec3{1.0f + sign * n.x * n.x * a, sign * b, -sign * n.x}, Vec3{b, sign + n.y * n.y * a, -n.y}};
}

void crystals(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  const std::uint32_t clusters = count_of(w.detail * 16.0f + 6.0f);
  for (std::uint32_t k = 0; k < clusters; ++k) {
    const float theta = s.draw() * kTwoPi;
    // The square root spreads clusters evenly by area; a plain draw would crowd the middle. Angle
    // and radius are drawn for cluster 0 too, although it stays at the origin.
    const float rho = std::sqrt(s.draw()) * w.size / 2.0f;
    const Vec3 centre = k == 0 ? Vec3{} : Vec3{rho * std::cos(theta), 0.0f, rho * std::sin(theta)};
    // Cluster 0 makes no draw here, so its later draws come one place earlier than in the others.
    const float scale = k == 0 ? 1.6f : 0.5f + 0.6f * s.draw();
    // Gives 3 to 9 shards.
    const std::uint64_t shards = 3 + s.rng.below(7);
    for (std::uint64_t j = 0; j < shards; ++j) {
      std::array<float, 9> c{};
      for (float& v : c) v = s.draw();
      const float x = centre.x + (1.2f * c[0] - 0.6f) * scale;
      const float z = centre.z + (1.2f * c[1] - 0.6f) * scale;
      const Quat turn = frame::math::axis_angle(kUp, c[2] * kTwoPi);
      const Quat tilt = frame::math::axis_angle({1, 0, 0}, c[3] * 0.6109f);
      const float length = (0.25f + 0.95f * c[4]) * w.height * scale;
      const float width = (0.12f + 0.13f * c[5]) * length;
      const float grey = 0.75f + 0.25f * c[6];
      // The tilt of up to about 35 degrees is applied first and then turned about the vertical, so
      // shards lean in every direction.
      out.push_back(instance(turn * tilt, {width, length, width}, {x, 0.0f, z}, {grey, grey, grey, 0.25f + 0.75f * c[7]},
                             {ordinal, c[8], 0, 0}));
    }
  }
}

// A segment waiting to be built. Its distance is the length of the path from the trunk's foot to
// its start.
struct Branch {
  Vec3 start, dir;
  float length = 0.0f, width = 0.0f, distance = 0.0f;
  std::uint32_t depth = 0;
};

// Grows trees from a stack, without recursion. All trunks are pushed first and the newest entry is
// taken first, so the last trunk is finished before the one pushed ahead of it starts. When the
// segment limit is reached, whatever is still on the stack is dropped.
void growth(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  std::vector<Branch> stack;
  const std::uint32_t trunks = count_of(w.detail * 6.0f + 3.0f);
  for (std::uint32_t i = 0; i < trunks; ++i) {
    std::array<float, 5> t{};
    for (float& v : t) v = s.draw();
    const float theta = t[0] * kTwoPi, rho = std::sqrt(t[1]) * 0.35f * w.size;
    const Vec3 dir = frame::math::normalize_or({0.4f * t[2] - 0.2f, 1.0f, 0.4f * t[3] - 0.2f}, kUp);
    stack.push_back({{rho * std::cos(theta), 0.0f, rho * std::sin(theta)}, dir, (0.18f + 0.12f * t[4]) * w.height,
                     0.035f * w.height, 0.0f, 0});
  }
  const std::size_t first = out.size();
  // The small start value keeps the division at the end away from zero.
  float farthest = 0.001f;
  // Only segments added by this call count towards the limit, since out may already hold other
  // worlds.
  while (!stack.empty() && out.size() - first < kMaxGrowthSegments) {
    const Branch b = stack.back();
    stack.pop_back();
    const float seed = s.draw();
    // A branch ends at depth 7 or when it gets shorter than 0.05; tips are marked in prm.w and
    // have full emissive.
    const bool tip = b.depth >= 7 || b.length < 0.05f;
    // The build order waits in prm.z as the start distance until the farthest end is known.
    out.push_back(instance(rotation_arc(kUp, b.dir), {2.0f * b.width, b.length, 2.0f * b.width}, b.start,
                           {1, 1, 1, tip ? 1.0f : 0.25f}, {ordinal, seed, b.distance, tip ? 1.0f : 0.0f}));
    farthest = std::fmax(farthest, b.distance + b.length);
    if (tip) continue;
    // The first two depths always split in three without a draw; deeper ones draw 2 or 3.
    const std::uint64_t children = b.depth < 2 ? 3 : 2 + s.rng.below(2);
    const auto [u, v] = basis_of(b.dir);
    for (std::uint64_t c = 0; c < children; ++c) {
      // Separate declarators are evaluated from left to right, which fixes the order of the draws.
      const float g1 = s.draw(), g2 = s.draw(), g3 = s.draw();
      const Vec3 axis = u * std::cos(g1 * kTwoPi) + v * std::sin(g1 * kTwoPi);
      const float tilt = 0.35f + 0.45f * g2;
      // The axis is perpendicular to the branch, so these two terms are the complete rotation by
      // tilt. The upward push added next makes growth bend towards the sky.
      const Vec3 bent = b.dir * std::cos(tilt) + frame::math::cross(axis, b.dir) * std::sin(tilt);
      // A child starts where its parent ends, keeps 68 to 85 percent of the length and 70 percent
      // of the width, and adds the parent's length to its distance.
      stack.push_back({b.start + b.dir * b.length, frame::math::normalize_or(bent + Vec3{0.0f, 0.15f, 0.0f}, kUp),
                       b.length * (0.68f + 0.17f * g3), 0.7f * b.width, b.distance + b.length, b.depth + 1});
    }
  }
  // Turns start distances into a share of the farthest end, so the build order runs from 0 at the
  // trunks to no more than 1.
  for (std::size_t i = first; i < out.size(); ++i) out[i].prm[2] /= farthest;
}

// Lays out square plots 3 units wide. A size of 60 gives 20 by 20 plots with centres from -28.5 to
// 28.5.
void city(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  const std::uint32_t n = count_of(w.size / 3.0f);
  const float half = w.size / 2.0f;
  for (std::uint32_t row = 0; row < n; ++row)
    for (std::uint32_t col = 0; col < n; ++col) {
      const float x = (static_cast<float>(col) + 0.5f) * 3.0f - half;
      const float z = (static_cast<float>(row) + 0.5f) * 3.0f - half;
      // Tested before any draw, so street plots use nothing from the stream.
      if (std::fabs(x) < 4.0f) continue;  // the street
      // At detail 0 about 12 percent of the plots stay empty, at detail 1 none.
      if (s.draw() < (1.0f - w.detail) * 0.12f) continue;
      const float j = 0.15f + 0.85f * s.draw();
      // Squaring j makes low buildings more common, and the first factor rises from 0.6 at the
      // street to 2.2 at the edge, so the skyline climbs outwards.
      const float height = (std::fmin(std::fabs(x) / half, 1.0f) * 1.6f + 0.6f) * (j * j * w.height) + 0.5f;
      const float fx = 1.5f + 1.1f * s.draw(), fz = 1.5f + 1.1f * s.draw();
      const float emissive = 0.3f + 0.7f * s.draw();
      out.push_back(box({fx, height, fz}, {x, 0.0f, z}, emissive, ordinal, s.draw()));
    }
}

void pillars(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  std::vector<Vec3> spots;
  // The first draw picks the layout: a ring in about 40 percent of worlds, otherwise two facing
  // rows.
  if (s.draw() >= 0.6f) {
    // The added 12 also keeps n from being 0 in the division below.
    const std::uint32_t n = count_of(w.detail * 8.0f) + 12;
    const float r = 0.3f * w.size;
    for (std::uint32_t i = 0; i < n; ++i) {
      const float a = static_cast<float>(i) / static_cast<float>(n) * kTwoPi;
      spots.push_back({r * std::cos(a), 0.0f, r * std::sin(a)});
    }
  } else {
    const float side = std::fmax(0.15f * w.size, 2.0f);
    const std::uint32_t pairs = count_of(w.size / 2.0f);
    for (std::uint32_t i = 0; i < pairs; ++i) {
      // Pairs start at z = 6 and step back by 4: 6, 2, -2 and so on.
      const float z = 6.0f - 4.0f * static_cast<float>(i);
      spots.push_back({-side, 0.0f, z});
      spots.push_back({side, 0.0f, z});
    }
  }
  const float width = 2.0f * (0.35f + 0.25f * w.detail);
  // The looks are drawn after all spots are set, in spot order, so both layouts share the same
  // three draws per pillar.
  for (const Vec3& at : spots) {
    const float q1 = s.draw(), q2 = s.draw(), q3 = s.draw();
    out.push_back(box({width, w.height * (0.9f + 0.2f * q1), width}, at, 0.6f + 0.4f * q2, ordinal, q3));
  }
}

void ribbons(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  const std::uint32_t n = count_of(w.detail * 6.0f) + 3;
  for (std::uint32_t i = 0; i < n; ++i) {
    const float d1 = s.draw(), d2 = s.draw();
    // Each ribbon is a unit instance at the origin; only the emissive share and the seed tell them
    // apart.
    out.push_back(box({1, 1, 1}, {}, 0.6f + 0.4f * d1, ordinal, d2));
  }
}

// A box present with probability 0.88, its emissive share and seed drawn after the test.
void maybe_box(Stream& s, Vec3 scale, Vec3 at, float ordinal, std::vector<GInst>& out) {
  // A missing box uses one draw, a present one three.
  if (s.draw() < 0.12f) return;
  const float emissive = 0.3f + 0.7f * s.draw();
  out.push_back(box(scale, at, emissive, ordinal, s.draw()));
}

// Builds a grid of upright posts with beams leaving each post along x and z. Detail 1 gives 12
// cells a side and 6 levels.
void lattice(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  const std::uint32_t cells = count_of(w.detail * 6.0f) + 6, levels = count_of(w.detail * 3.0f) + 3;
  const float sx = w.size / static_cast<float>(cells), sy = w.height / static_cast<float>(levels);
  const float t = 0.035f * sx;
  for (std::uint32_t k = 0; k < cells; ++k)
    for (std::uint32_t i = 0; i < cells; ++i) {
      const float x = static_cast<float>(i) * sx - w.size / 2.0f;
      const float z = static_cast<float>(k) * sx - w.size / 2.0f;
      // Only a world with flow above 0 keeps the lane open, and the skipped posts use no draws.
      if (w.flow > 0.0f && std::fabs(x) < 0.6f * sx) continue;  // the lane a flowing world travels
      maybe_box(s, {t, w.height, t}, {x, 0.0f, z}, ordinal, out);
      // The inclusive bound adds a layer of beams at the top, so 6 levels have 7 layers.
      for (std::uint32_t j = 0; j <= levels; ++j) {
        const float y = static_cast<float>(j) * sy - t / 2.0f;
        maybe_box(s, {sx, t, t}, {x + sx / 2.0f, y, z}, ordinal, out);
        maybe_box(s, {t, t, sx}, {x, y, z + sx / 2.0f}, ordinal, out);
      }
    }
}

void monoliths(const core::visuals::World& w, float ordinal, Stream& s, std::vector<GInst>& out) {
  const std::uint32_t n = count_of(w.detail * 6.0f) + 5;
  const float o = w.size / static_cast<float>(n);
  for (std::uint32_t k = 0; k < n; ++k)
    for (std::uint32_t i = 0; i < n; ++i) {
      // The shift of up to 0.3 cells is drawn before the lane test, so a slot rejected for the
      // lane has used one draw.
      const float x = (static_cast<float>(i) + 0.5f) * o - w.size / 2.0f + (0.6f * s.draw() - 0.3f) * o;
      if (std::fabs(x) < 1.1f * o) continue;  // the central lane
      // Drawn ahead of the skip test although only z needs it further down; moving it would change
      // the draws that follow.
      const float m2 = s.draw();
      if (s.draw() < 0.25f) continue;
      const float height = (0.45f + 0.95f * s.draw()) * w.height;
      float lift = 0.0f, lean = 0.0f;
      // About a quarter of the slabs float, 0.12 to 0.48 of the world's height up, with a lean of
      // up to 0.25 radians either way. Only these use the two extra draws.
      if (s.draw() < 0.25f) {
        lift = (0.3f + 0.9f * s.draw()) * w.height * 0.4f;
        lean = (2.0f * s.draw() - 1.0f) * 0.25f;
      }
      const Quat turn = frame::math::axis_angle(kUp, s.draw() * kTwoPi);
      const float thickness = (0.18f + 0.14f * s.draw()) * height;
      const float depth = (0.04f + 0.04f * s.draw()) * height;
      // About 40 percent are dark and skip the second draw.
      const float emissive = s.draw() < 0.4f ? 0.0f : 0.6f + 0.4f * s.draw();
      const float z = (static_cast<float>(k) + 0.5f) * o - w.size / 2.0f + (0.6f * m2 - 0.3f) * o;
      // The slab is turned about the vertical first and then leaned about the world's z axis, so
      // the lean stays sideways whatever the turn.
      out.push_back(instance(frame::math::axis_angle({0, 0, 1}, lean) * turn, {thickness, height, depth},
                             {x, lift, z}, {1, 1, 1, emissive}, {ordinal, s.draw(), 0, 0}));
    }
}

// The mesh has to fit the scales and prm values written by the matching layout. The return after
// the switch covers a value outside the listed kinds.
MeshKind mesh_of(WorldKind kind) {
  switch (kind) {
    case WorldKind::Terrain:
    case WorldKind::Ocean:
    case WorldKind::Ribbons: return MeshKind::Surface;
    case WorldKind::Tunnel: return MeshKind::Tube;
    case WorldKind::Blob: return MeshKind::Blob;
    case WorldKind::City:
    case WorldKind::Lattice:
    case WorldKind::Monoliths: return MeshKind::Box;
    case WorldKind::Crystals: return MeshKind::Shard;
    case WorldKind::Growth:
    case WorldKind::Pillars: return MeshKind::Column;
  }
  return MeshKind::Surface;
}

}  // namespace

// Appends one world's instances to out and returns the mesh with the range it added. Existing
// entries stay, so several worlds can share one vector.
DrawRange generate_world(const core::visuals::World& world, std::uint32_t ordinal, std::uint64_t scene_seed,
                         std::vector<GInst>& out) {
  const std::size_t first = out.size();
  const float row = static_cast<float>(ordinal);
  // The ordinal is not part of the key, so two equal records in one scene get the same layout and
  // differ only in prm.x.
  Stream stream{{core::keyed_hash(scene_seed, world.seed ^ kWorldSalt)}};
  switch (world.kind) {
    case WorldKind::Terrain:
    case WorldKind::Ocean:
    case WorldKind::Tunnel:
    // These kinds need one unit instance at the origin and make no draws.
    case WorldKind::Blob: out.push_back(box({1, 1, 1}, {}, 1.0f, row, 0.0f)); break;
    case WorldKind::Crystals: crystals(world, row, stream, out); break;
    case WorldKind::Growth: growth(world, row, stream, out); break;
    case WorldKind::City: city(world, row, stream, out); break;
    case WorldKind::Pillars: pillars(world, row, stream, out); break;
    case WorldKind::Ribbons: ribbons(world, row, stream, out); break;
    case WorldKind::Lattice: lattice(world, row, stream, out); break;
    case WorldKind::Monoliths: monoliths(world, row, stream, out); break;
  }
  // The count can be 0, for instance for a city too small to hold a plot.
  return {mesh_of(world.kind), base::saturate_cast<std::uint32_t>(first),
          base::saturate_cast<std::uint32_t>(out.size() - first)};
}

}  // namespace render::cine::elements
