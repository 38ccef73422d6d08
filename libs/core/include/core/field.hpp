#pragma once
// The field element: copies of one mesh arranged by a layout. Its colour is a
// palette index, checked against the palette by the scene's validation, not
// while reading.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/react.hpp"
#include "core/transform.hpp"
#include "json/record.hpp"

namespace core::scene {

enum class Layout : std::uint8_t { Ring, Grid, Sphere, Helix, Spiral, Scatter, Wall };

// The first five keys are required; their initialisers only make a blank record.
struct Field {
  std::string mesh;
  Layout layout = Layout::Ring;
  std::uint32_t count = 0;
  float radius = 0.0f;
  float size = 0.0f;
  std::size_t color = 1;
  float glow = 0.0f;
  float spin = 0.0f;
  float flow = 0.0f;
  Transform transform;
  std::vector<React> react;
  friend bool operator==(const Field&, const Field&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Layout> = json::enumeration<core::scene::Layout>(
    "ring", "grid", "sphere", "helix", "spiral", "scatter", "wall");

template <>
inline constexpr auto json::shape<core::scene::Field> = [] {
  using core::scene::Field;
  return json::record("Field", json::field("mesh", &Field::mesh).required(),
                      json::field("layout", &Field::layout).required(),
                      json::field("count", &Field::count).required(),
                      json::field("radius", &Field::radius).required(),
                      json::field("size", &Field::size).required(),
                      json::field("color", &Field::color, json::as_index), json::field("glow", &Field::glow),
                      json::field("spin", &Field::spin), json::field("flow", &Field::flow),
                      json::field("transform", &Field::transform), json::field("react", &Field::react));
}();
