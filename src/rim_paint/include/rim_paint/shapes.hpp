#pragma once
// Signed distances of the panel's shapes, in pixels, negative inside.
#include <algorithm>
#include <cmath>

#include "rim_paint/hud_layout.hpp"

namespace rim_paint::shapes {

struct Point {
  double x = 0, y = 0;
};

inline double length(double x, double y) { return std::hypot(x, y); }

inline Point centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

inline double disc(Point p, Point c, double radius) { return length(p.x - c.x, p.y - c.y) - radius; }

// A box with centre `c`, half size (bx, by) and corner radius `radius`.
inline double rounded_box(Point p, Point c, double bx, double by, double radius) {
  const double qx = std::abs(p.x - c.x) - (bx - radius);
  const double qy = std::abs(p.y - c.y) - (by - radius);
  return length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

inline double rounded_rect(Point p, const Rect& r, double radius) {
  return rounded_box(p, centre(r), r.w / 2, r.h / 2, radius);
}

// A rounded box whose radius is half its height.
inline double pill(Point p, const Rect& r) { return rounded_rect(p, r, r.h / 2); }

// The segment from `a` to `b` drawn `half_width` to either side, with round ends.
inline double stroke(Point p, Point a, Point b, double half_width) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double u = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / std::max(dx * dx + dy * dy, 1e-9), 0.0, 1.0);
  return length(p.x - (a.x + u * dx), p.y - (a.y + u * dy)) - half_width;
}

// A one-pixel line just inside the edge of a shape of distance `sd`.
inline double outline(double sd) { return std::abs(sd + 0.5) - 0.5; }

}  // namespace rim_paint::shapes
