#include "vision/face/face.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace vision::face {
namespace {

float area(const Face& f) { return f.w * f.h; }

}  // namespace

std::optional<Face> pick(std::span<const Face> faces, const std::optional<Face>& previous) {
  if (faces.empty()) return std::nullopt;
  // The largest by a total order of floats; a later face wins a tie.
  const Face* largest = &faces.front();
  for (const Face& f : faces)
    if (std::strong_order(area(f), area(*largest)) >= 0) largest = &f;
  if (!previous) return *largest;

  const float radius = std::max(previous->h, 0.05f);
  const Face* near = nullptr;
  float near_distance = 0;
  for (const Face& f : faces) {
    const float d = std::hypot(f.x - previous->x, f.y - previous->y);
    if (d < radius && (!near || d < near_distance)) near = &f, near_distance = d;
  }
  if (near && 2 * area(*near) > area(*largest)) return *near;
  return *largest;
}

}  // namespace vision::face
