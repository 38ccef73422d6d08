/*
 * Builds the card icons as vector paths around the origin, so one set of shapes serves every card
 * size. icon_for() assembles them into outline and detail lists, from circles and rectangles where
 * those suffice and from hand-placed curves for the shield and flame. transformed() then fits a
 * path to its place, and is also used here to make smaller copies for the details.
 */
#include "icons.hpp"

namespace stage_overlay::power {
namespace {

using draw::Affine;
using draw::MaybePath;
using draw::Point;

// The quadratic curve from the path's current point `from` through `control`
// to `to`, as the equal cubic.
void quad_to(draw::Path& path, Point from, Point control, Point to) {
  // The equal cubic has its controls two thirds of the way from each end to the quadratic's
  // control: from (0, 0) toward (3, 3) that is (2, 2).
  auto toward = [](Point a, Point b) { return Point{a.x + 2.0f / 3 * (b.x - a.x), a.y + 2.0f / 3 * (b.y - a.y)}; };
  path.cubic_to(toward(from, control), toward(to, control), to);
}

MaybePath shield() {
  draw::Path p;
  p.move_to({-0.32f, -0.36f});
  p.line_to({0.32f, -0.36f});
  p.line_to({0.32f, 0.02f});
  // The second argument must repeat the point where the path now ends, or the curve would bend
  // differently.
  quad_to(p, {0.32f, 0.02f}, {0.3f, 0.3f}, {0, 0.42f});
  quad_to(p, {0, 0.42f}, {-0.3f, 0.3f}, {-0.32f, 0.02f});
  p.close();
  return p;
}

MaybePath flame() {
  draw::Path p;
  p.move_to({0, -0.48f});
  p.cubic_to({0.05f, -0.25f}, {0.36f, -0.1f}, {0.3f, 0.18f});
  p.cubic_to({0.26f, 0.34f}, {0.12f, 0.4f}, {0, 0.4f});
  p.cubic_to({-0.12f, 0.4f}, {-0.3f, 0.34f}, {-0.3f, 0.14f});
  p.cubic_to({-0.3f, 0}, {-0.2f, -0.08f}, {-0.16f, -0.2f});
  p.cubic_to({-0.1f, -0.1f}, {-0.04f, -0.12f}, {-0.04f, -0.2f});
  p.cubic_to({-0.06f, -0.32f}, {-0.04f, -0.4f}, {0, -0.48f});
  p.close();
  return p;
}

// The circle of radius 0.29 stroked 0.09 wide, as a filled shape: the ring
// between two circles, filled even-odd.
IconShape scope_ring() {
  // Half the stroke width on each side of 0.29 gives radii of 0.335 and 0.245.
  MaybePath ring = draw::circle(0, 0, 0.29f + 0.045f);
  MaybePath inner = draw::circle(0, 0, 0.29f - 0.045f);
  // Both circles must be in one path: only then does the even-odd rule leave the inner one open.
  if (ring && inner) ring->append(*inner);
  return {ring, true};
}

}  // namespace

MaybePath transformed(const MaybePath& path, const Affine& t) {
  if (!path) return std::nullopt;
  draw::Path out = *path;
  // Moving the control points is enough, since an affine map of a Bézier curve is the curve of the
  // mapped points.
  for (Point& p : out.points) p = t.apply(p);
  return out;
}

Icon icon_for(Art art) {
  switch (art) {
    case Art::Multiplier: break;
    case Art::Glove:
      // The first list is the outline, the second the detail drawn over it.
      return {{{draw::circle(-0.04f, -0.12f, 0.28f)},
               {draw::circle(0.25f, 0, 0.13f)},
               {draw::rrect(-0.24f, 0.14f, 0.4f, 0.2f, 0.05f)}},
              {{draw::rect(-0.24f, 0.2f, 0.4f, 0.04f)}}};
    case Art::Snipe:
      // The four bars run from 0.24 to 0.46 out from the centre and so cross the ring.
      return {{scope_ring(),
               {draw::circle(0, 0, 0.06f)},
               {draw::rrect(-0.035f, -0.46f, 0.07f, 0.22f, 0.02f)},
               {draw::rrect(-0.035f, 0.24f, 0.07f, 0.22f, 0.02f)},
               {draw::rrect(-0.46f, -0.035f, 0.22f, 0.07f, 0.02f)},
               {draw::rrect(0.24f, -0.035f, 0.22f, 0.07f, 0.02f)}},
              {}};
    case Art::Shield: return {{{shield()}}, {{transformed(shield(), Affine::scale(0.66, 0.66))}}};
    case Art::Fire:
      // Halving and then lowering by 0.17 puts the inner flame's base at 0.37, just above the
      // outer one's at 0.4. In the other order the shift would be halved too.
      return {{{flame()}}, {{transformed(flame(), Affine::scale(0.5, 0.5).then(Affine::translate(0, 0.17)))}}};
  }
  return {};
}

}  // namespace stage_overlay::power
