/*
 * Builds vector outlines and combines affine transforms. A path keeps verbs and points in two
 * parallel lists, so the builder methods must add to both in step: one point for a move or line,
 * three for a cubic, none for a close. The shape functions end in one finiteness check and return
 * nothing if any coordinate is infinite or NaN.
 */
#include "stage_overlay/draw/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace stage_overlay::draw {
namespace {

MaybePath if_finite(Path path) {
  for (Point p : path.points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
  return path;
}

}  // namespace

void Path::move_to(Point p) {
  verbs.push_back(Verb::Move);
  points.push_back(p);
}

void Path::line_to(Point p) {
  verbs.push_back(Verb::Line);
  points.push_back(p);
}

void Path::cubic_to(Point c1, Point c2, Point end) {
  verbs.push_back(Verb::Cubic);
  points.insert(points.end(), {c1, c2, end});
}

void Path::close() { verbs.push_back(Verb::Close); }

void Path::append(const Path& other) {
  verbs.insert(verbs.end(), other.verbs.begin(), other.verbs.end());
  points.insert(points.end(), other.points.begin(), other.points.end());
}

// Applies this transform first and `n` second. Doubling and then moving by 10 takes x = 3 to 16;
// the other order would give 26.
Affine Affine::then(const Affine& n) const {
  return {n.xx * xx + n.xy * yx, n.yx * xx + n.yy * yx, n.xx * xy + n.xy * yy,
          n.yx * xy + n.yy * yy, n.xx * x0 + n.xy * y0 + n.x0, n.yx * x0 + n.yy * y0 + n.y0};
}

Point Affine::apply(Point p) const {
  return {static_cast<float>(xx * p.x + xy * p.y + x0), static_cast<float>(yx * p.x + yy * p.y + y0)};
}

MaybePath rrect(float x, float y, float w, float h, float r) {
  // The radius is held to half the shorter side, so a 40 by 10 box asked for 8 gets 5. A negative
  // limit becomes 0, leaving square corners.
  r = std::max(0.0f, std::min({r, w / 2, h / 2}));
  const float k = kCornerPull * r;
  const float right = x + w, bottom = y + h;
  Path p;
  p.move_to({x + r, y});
  p.line_to({right - r, y});
  p.cubic_to({right - k, y}, {right, y + k}, {right, y + r});
  p.line_to({right, bottom - r});
  p.cubic_to({right, bottom - k}, {right - k, bottom}, {right - r, bottom});
  p.line_to({x + r, bottom});
  p.cubic_to({x + k, bottom}, {x, bottom - k}, {x, bottom - r});
  p.line_to({x, y + r});
  p.cubic_to({x, y + k}, {x + k, y}, {x + r, y});
  p.close();
  return if_finite(std::move(p));
}

MaybePath polygon(std::span<const Point> points) {
  if (points.empty()) return std::nullopt;
  Path p;
  p.move_to(points.front());
  for (Point q : points.subspan(1)) p.line_to(q);
  p.close();
  return if_finite(std::move(p));
}

MaybePath half_capsule(bool flip, float tip_x, float back_x, float y, float h) {
  const float s = flip ? -1.0f : 1.0f;
  const float r = h / 2;
  // Centre of the rounded end. With a tip at 100 and h = 20 it is 90, or 110 when flipped, where
  // `s` mirrors the curve.
  const float c = tip_x - s * r;
  const float k = kCornerPull * r;
  Path p;
  p.move_to({back_x, y});
  p.line_to({c, y});
  p.cubic_to({c + s * (r - k), y}, {c + s * r, y + k}, {c + s * r, y + r});
  p.cubic_to({c + s * r, y + h - k}, {c + s * (r - k), y + h}, {c, y + h});
  p.line_to({back_x, y + h});
  p.close();
  return if_finite(std::move(p));
}

MaybePath circle(float cx, float cy, float r) {
  if (!(r > 0)) return std::nullopt;
  return rrect(cx - r, cy - r, 2 * r, 2 * r, r);
}

MaybePath rect(float x, float y, float w, float h) { return rrect(x, y, w, h, 0); }

}  // namespace stage_overlay::draw
