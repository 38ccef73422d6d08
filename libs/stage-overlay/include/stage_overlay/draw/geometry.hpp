#pragma once
// Paths and transforms, built by our own code as plain point lists before
// they reach the rasterizer, so that their geometry can be checked exactly.
// Coordinates are pixels of the whole picture.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace stage_overlay::draw {

struct Point {
  float x = 0;
  float y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
};

// An outline: moves, lines, cubics (three points each) and closes.
struct Path {
  enum class Verb : std::uint8_t { Move, Line, Cubic, Close };
  std::vector<Verb> verbs;
  std::vector<Point> points;

  void move_to(Point p);
  void line_to(Point p);
  void cubic_to(Point c1, Point c2, Point end);
  void close();
  // Adds another path's outlines to this one (for even-odd rings).
  void append(const Path& other);
};

// The points and verbs, or nothing when a coordinate is not finite.
using MaybePath = std::optional<Path>;

// x' = xx·x + xy·y + x0, y' = yx·x + yy·y + y0.
struct Affine {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  static Affine translate(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // This transform followed by `next`.
  Affine then(const Affine& next) const;
  Point apply(Point p) const;
};

// The corner control points sit this far (times the radius) from the corner:
// the usual cubic quarter-circle.
inline constexpr float kCornerPull = 0.447715f;

// Rounded rectangle; the radius is kept within 0 and half of each side.
MaybePath rrect(float x, float y, float w, float h, float r);
// Closed polygon; nothing for an empty list.
MaybePath polygon(std::span<const Point> points);
// A bar from back_x to tip_x with a round end at tip_x (facing right, or left
// when `flip`), height h from y.
MaybePath half_capsule(bool flip, float tip_x, float back_x, float y, float h);
MaybePath circle(float cx, float cy, float r);
MaybePath rect(float x, float y, float w, float h);

}  // namespace stage_overlay::draw
