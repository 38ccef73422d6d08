#pragma once
// The floor element: a reflective stage floor. Its colour is a palette index
// (0 by default, unlike the other elements), checked against the palette by
// the scene's validation, not while reading.
#include <cstddef>
#include <vector>

#include "core/react.hpp"
#include "json/record.hpp"

namespace core::visuals {

// `Floor{}` is the record that reading "{}" gives.
struct Floor {
  float height = 0.0f;
  std::size_t color = 0;
  float roughness = 0.15f;
  float reflect = 0.8f;
  float ripple = 0.0f;
  float grid = 0.0f;
  float lane = 0.0f;
  float line = 0.0f;
  float tint = 0.0f;
  float tile = 3.0f;
  float patch = 0.0f;
  float grime = 0.0f;
  float cracks = 0.0f;
  std::vector<scene::React> react;
  friend bool operator==(const Floor&, const Floor&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::Floor> = [] {
  using core::visuals::Floor;
  return json::record(
      "Floor", json::field("height", &Floor::height), json::field("color", &Floor::color, json::as_index),
      json::field("roughness", &Floor::roughness), json::field("reflect", &Floor::reflect),
      json::field("ripple", &Floor::ripple), json::field("grid", &Floor::grid), json::field("lane", &Floor::lane),
      json::field("line", &Floor::line), json::field("tint", &Floor::tint), json::field("tile", &Floor::tile),
      json::field("patch", &Floor::patch), json::field("grime", &Floor::grime),
      json::field("cracks", &Floor::cracks), json::field("react", &Floor::react));
}();
