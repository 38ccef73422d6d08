#pragma once
// Where a figure or an element stands in the stage: position, rotation and a
// uniform scale. Nested by subjects and by every element that places a model
// or a mesh, with one format wherever it sits.
#include <array>

#include "json/record.hpp"

namespace core::scene {

// `Transform{}` is the record that reading "{}" gives.
struct Transform {
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  std::array<float, 3> rotation{0.0f, 0.0f, 0.0f};  // Euler angles in degrees (x, y, z)
  float scale = 1.0f;
  friend bool operator==(const Transform&, const Transform&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Transform> = [] {
  using core::scene::Transform;
  return json::record("Transform", json::field("position", &Transform::position),
                      json::field("rotation", &Transform::rotation), json::field("scale", &Transform::scale));
}();
