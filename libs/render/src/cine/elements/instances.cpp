// Mesh field and runway piece instances.
#include "render/detail/cine/elements/instances.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/runway_motion.hpp"

namespace render::cine::elements {
namespace {

namespace math = frame::math;
using math::Quat;
using math::Vec3;
using core::scene::Target;

using frame::math::kTwoPi;

// x wrapped into [0, span) by the truncating remainder.
float wrap(float x, float span) {
  // The remainder takes the sign of x, so a negative one is lifted by a span: x = -1 with span 4
  // gives 3.
  const float r = std::fmod(x, span);
  return r < 0.0f ? r + span : r;
}

// The layout position of copy `j` of `n`, with `g` its column and `row` its row.
Vec3 layout_position(core::scene::Layout layout, std::uint64_t j, std::uint64_t n, std::uint64_t g, std::uint64_t row,
                     std::uint64_t cols, float r, float twist, const frame::FieldSample& s) {
  using core::scene::Layout;
  const auto f = [](std::uint64_t v) { return static_cast<float>(v); };
  // The caller passes at least one column, so the subtraction cannot wrap. It is zero for a single
  // column, which Grid and Wall catch before they divide by it.
  const float c1 = f(cols - 1);
  switch (layout) {
    case Layout::Ring: {
      const float a = kTwoPi * f(j) / f(n);
      return {r * std::cos(a), 0.0f, r * std::sin(a)};
    }
    case Layout::Grid:
      if (cols == 1) return {};
      // Columns and rows both run from -r to r; with three columns they stand at -r, 0 and r. Rows
      // use the column count too, so a count that does not fill the square leaves the far side
      // open.
      return {r * (2.0f * f(g) / c1 - 1.0f), 0.0f, r * (2.0f * f(row) / c1 - 1.0f)};
    case Layout::Sphere: {
      // Equal steps in height with the golden angle between neighbours spread the copies evenly
      // over the sphere. The half step keeps them off the poles.
      const float v = 1.0f - 2.0f * (f(j) + 0.5f) / f(n);
      const float rho = std::sqrt(std::max(1.0f - v * v, 0.0f));
      const float a = f(j) * std::numbers::pi_v<float> * 0.763932f;
      return {r * rho * std::cos(a), r * v, r * rho * std::sin(a)};
    }
    case Layout::Helix: {
      // Even and odd copies form two strands half a turn apart. A strand of one copy sits at mid
      // height, which avoids dividing by zero.
      const std::uint64_t half = (n + 1) / 2;
      const float u = half < 2 ? 0.5f : f(j / 2) / f(half - 1);
      const float a = f(j % 2) * std::numbers::pi_v<float> + kTwoPi * 2.5f * u + twist;
      return {0.4f * r * std::cos(a), r * (2.0f * u - 1.0f), 0.4f * r * std::sin(a)};
    }
    case Layout::Spiral: {
      // Copies are dealt in turn to three arms a third of a turn apart. The square root of u keeps
      // the density even as the arms widen, and the sample's point adds a small scatter.
      const std::uint64_t third = (n + 2) / 3;
      const float u = f(j / 3) / f(third);
      const float a = kTwoPi * 1.4f * u + f(j % 3) * kTwoPi / 3.0f + twist;
      const float rho = std::sqrt(u);
      return {r * rho * std::cos(a) + 0.04f * r * s.point[0], 0.08f * r * s.point[1] * (1.0f - u),
              r * rho * std::sin(a) + 0.04f * r * s.point[2]};
    }
    case Layout::Scatter:
      return {r * s.point[0], r * s.point[1], r * s.point[2]};
    case Layout::Wall:
      if (cols == 1) return {};
      return {r * (2.0f * f(g) / c1 - 1.0f), r * (2.0f * f(row) / c1 - 1.0f), 0.0f};
  }
  return {};
}

Mat4 with_translation(const std::array<Vec3, 3>& basis, Vec3 t) {
  Mat4 m;
  for (int i = 0; i < 3; ++i) m.c[i] = {basis[i].x, basis[i].y, basis[i].z, 0.0f};
  m.c[3] = {t.x, t.y, t.z, 1.0f};
  return m;
}

std::array<Vec3, 3> basis_of(const Mat4& m) {
  return {Vec3{m.c[0][0], m.c[0][1], m.c[0][2]}, Vec3{m.c[1][0], m.c[1][1], m.c[1][2]},
          Vec3{m.c[2][0], m.c[2][1], m.c[2][2]}};
}

// diag(-1, 1, 1, 1) · m: the copy across the lane.
Mat4 mirrored(Mat4 m) {
  // The translation is negated along with the axes, so the copy stands at the mirrored place. Its
  // handedness flips as well.
  for (auto& column : m.c) column[0] = -column[0];
  return m;
}

// The 64-bit integer nearest to `v`, halves away from zero.
std::uint64_t rounded(float v) { return static_cast<std::uint64_t>(std::llround(static_cast<double>(v))); }

}  // namespace

void field_instances(const prep::FieldSource& source, const frame::ReactSums& sums, float time,
                     std::vector<Mat4>& out) {
  const core::scene::Field& field = source.field;
  const std::uint64_t n = source.samples.size();
  if (n == 0) return;
  // Strong negative reactions shrink the field to a point at most; the clamp keeps it from turning
  // inside out.
  const float radius = field.radius * std::max(1.0f + sums[Target::Spread], 0.0f);
  const float size = field.size * std::max(1.0f + sums[Target::Scale], 0.0f);
  const float lift = sums[Target::Lift];
  const float twist = sums[Target::Twist];
  const Quat q = math::from_degrees(field.transform.rotation);
  std::array<Vec3, 3> item = math::columns(q);
  // The element's scale sits in these axes, and they are applied to both the copies and their
  // positions, so spacing and size grow together.
  for (Vec3& axis : item) axis = axis * field.transform.scale;
  const Vec3 position = math::vec3(field.transform.position);
  // Without any spin the copies stay upright: their random phase is left out of the turn as well.
  const bool spin = field.spin != 0.0f || sums.any_spin;
  // The smallest square that holds all copies, so 10 copies get 4 columns.
  const auto cols = std::max<std::uint64_t>(static_cast<std::uint64_t>(std::ceil(std::sqrt(static_cast<double>(n)))), 1);
  // The lower bound keeps the wrap length below from being zero when the radius is.
  const float half_span = std::max(radius, 0.5f);
  std::uint64_t g = 0;
  for (std::uint64_t j = 0; j < n; ++j) {
    const frame::FieldSample& s = source.samples[j];
    Vec3 p = layout_position(field.layout, j, n, g, j / cols, cols, radius, twist, s);
    if (++g == cols) g = 0;
    // Shifted into [0, 2 * half_span), wrapped and shifted back, so a copy that leaves at one end
    // comes in at the other. With half_span 2, z = 1.5 and a flow of 1 after one second, 4.5 wraps
    // to 0.5 and z becomes -1.5.
    if (field.flow != 0.0f) p.z = wrap(p.z + half_span + field.flow * time, 2.0f * half_span) - half_span;
    // The wave runs between 0 and lift. It reads p.z after the flow, so the order of these two
    // steps matters.
    if (lift != 0.0f) p.y += (0.5f + 0.5f * std::sin(0.25f * s.phase + 0.45f * (p.x + p.z) + 2.0f * time)) * lift;
    const Quat turn =
        spin ? math::axis_angle(math::vec3(s.axis), s.phase + field.spin * time + sums[Target::Spin]) : Quat{};
    const std::array<Vec3, 3> own = math::columns(turn);
    std::array<Vec3, 3> basis;
    for (int i = 0; i < 3; ++i) basis[i] = math::apply(item, own[i] * size);
    out.push_back(with_translation(basis, position + math::apply(item, p)));
  }
}

RunwayPiece runway_piece_of(const core::runway::Piece& piece) {
  return {piece.transform, piece.alt, piece.cable, piece.snap, false, piece.mirror, piece.follow};
}

PieceDrive piece_drive_of(const prep::RunwayDrive& drive) {
  // The runway's reaction drives: kick chase steps the snaps, bass breathe
  // sways the pieces; the hover channel and the low band bob them.
  return {std::clamp(drive.react_drive[0], 0.0f, 1.0f), drive.react_drive[2], drive.hover_fx, drive.low};
}

// The steps build on each other: blend toward the alternate transform, snap, bob, then the matrix,
// and last the wrap along z. The wrap has to come last because it works on the final world
// position.
void runway_piece_instances(const RunwayPiece& piece, std::uint64_t index, const RunwayFrame& frame,
                            std::vector<Mat4>& out) {
  const core::scene::Transform& base = piece.base;
  Vec3 position = math::vec3(base.position);
  Quat rotation = math::from_degrees(base.rotation);
  float scale = base.scale;
  const float w = frame.runway.transform.weight(frame.seed, frame.beat);
  if (w > 0.0f && piece.transformed) {
    const core::scene::Transform& to = *piece.transformed;
    position = position * (1.0f - w) + math::vec3(to.position) * w;
    rotation = math::slerp(rotation, math::from_degrees(to.rotation), w);
    scale += w * (to.scale - scale);
  }
  // Keeps the matrix from collapsing to a zero basis.
  scale = std::max(scale, 0.001f);
  if (piece.snap) {
    // The seed is made from the base position and not the blended one, so a piece keeps its snap
    // sequence while it moves between its two transforms. Positions are taken to a tenth of a
    // unit, with each axis shifted by a further 21 bits.
    const Vec3 at = math::vec3(base.position);
    const std::uint64_t seed = rounded(10.0f * at.x) ^ (rounded(10.0f * at.y) << 21) ^ (rounded(10.0f * at.z) << 42);
    const auto [o1, o2, a] =
        core::runway::snap_pose(frame.runway.snap, frame.seed, seed, frame.beat, frame.drive.snap_weight);
    const float d = frame.drive.lateral;
    // Pieces on either side of the lane move outward and turn in opposite senses.
    const float side = std::copysign(1.0f, position.x);
    position = position + Vec3{(o1 + d) * side, 0.3f * d + o2, 0.0f};
    rotation = rotation * math::axis_angle({0.0f, 1.0f, 0.0f}, a * side * math::kRadiansPerDegree);
  }
  if (piece.bob) {
    const float amplitude = (0.65f * frame.drive.bob_gain + 0.35f) * frame.drive.bob_level;
    const float k = 0.37f * static_cast<float>(index) + 0.5f * frame.beat;
    // Dropping the whole turns keeps the angle small, so the sine stays exact late in a long
    // track.
    const float psi = kTwoPi * (k - std::floor(k));
    position = position + Vec3{amplitude * std::cos(psi), amplitude, amplitude * std::sin(psi)};
  }
  const Mat4 m = math::placement(position, rotation, scale);
  const float length = frame.runway.repeat;
  const auto endless = [&](float z) {
    if (piece.camera_fixed) return z + frame.camera_z;
    if (!(length > 0.0f)) return z;
    // The piece is placed in the one repeat that ends `behind` past the camera, in (d - length,
    // d]. With the camera at 10, behind 2 and length 20, z = 50 gives d - z = -38, a remainder of
    // -18 lifted to 2, and a result of 10.
    const float d = frame.camera_z + frame.runway.behind;
    float r = std::fmod(d - z, length);
    if (r < 0.0f) r += std::abs(length);
    return d - r;
  };
  const auto emit = [&](const Mat4& matrix) {
    out.push_back(matrix);
    // The mirror copy follows its original directly, so a mirrored piece always gives an even
    // number of matrices.
    if (piece.mirror) out.push_back(mirrored(matrix));
  };
  if (!piece.cable) {
    Mat4 single = m;
    single.c[3][2] = endless(single.c[3][2]);
    emit(single);
    return;
  }
  const core::runway::Cable& cable = *piece.cable;
  // The caps bound one cable at 64 * 256 = 16384 links, or twice that when mirrored.
  const std::uint32_t copies = std::min(cable.count, 64u), links = std::min(cable.links, 256u);
  const std::array<Vec3, 3> frame_basis = basis_of(m);
  for (std::uint32_t c = 0; c < copies; ++c)
    for (std::uint32_t l = 0; l < links; ++l) {
      const core::runway::Cable::Link link = cable.link(c, l, frame.beat);
      const Vec3 dir = math::normalize_or(math::vec3(link.direction), {0.0f, 0.0f, 1.0f});
      // Every second link is rolled by a quarter turn, so that neighbours interlock like a chain.
      const float roll = static_cast<float>(l) * cable.twist + (l % 2 == 1 ? std::numbers::pi_v<float> / 2.0f : 0.0f);
      const Quat turn = math::from_to({0.0f, 0.0f, 1.0f}, dir) * math::axis_angle({0.0f, 0.0f, 1.0f}, roll);
      Vec3 at = math::transform_point(m, math::vec3(link.position));
      // Each link is wrapped on its own, so a cable may lie across the seam of the repeat.
      at.z = endless(at.z);
      const std::array<Vec3, 3> own = math::columns(turn);
      std::array<Vec3, 3> basis;
      // The link takes the piece's rotation and scale through its basis; its position has already
      // gone through the full matrix above.
      for (int i = 0; i < 3; ++i) basis[i] = math::apply(frame_basis, own[i]);
      emit(with_translation(basis, at));
    }
}

}  // namespace render::cine::elements
