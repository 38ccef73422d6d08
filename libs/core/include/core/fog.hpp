#pragma once
// The fog element: height fog over the stage, or the same fog held inside a
// vertical cylinder. Its colour is a palette index, checked against the
// palette by the scene's validation, not while reading.
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/react.hpp"
#include "json/record.hpp"

namespace core::visuals {

// `FogCylinder{}` is the record that reading "{}" gives.
struct FogCylinder {
  std::array<float, 3> base{0.0f, 0.0f, 0.0f};  // centre of the bottom
  float radius = 1.0f;
  float height = 2.0f;   // of the top above `base`
  float outside = 0.0f;  // share of the fog kept outside (1 inside)
  float soft = 0.15f;    // width of the soft wall and caps, as a share of `radius`
  friend bool operator==(const FogCylinder&, const FogCylinder&) = default;
};

// `FogVolume{}` is the record that reading "{}" gives.
struct FogVolume {
  float density = 0.04f;  // at floor level
  float height = 4.0f;    // height scale of the fall-off above the floor
  std::size_t color = 0;
  float anisotropy = 0.6f;  // forward scattering of the phase function
  float noise = 0.5f;
  float drift = 0.3f;
  std::vector<scene::React> react;
  std::optional<FogCylinder> volume;  // none: the fog fills the stage
  friend bool operator==(const FogVolume&, const FogVolume&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::FogCylinder> = [] {
  using core::visuals::FogCylinder;
  return json::record("FogCylinder", json::field("base", &FogCylinder::base),
                      json::field("radius", &FogCylinder::radius), json::field("height", &FogCylinder::height),
                      json::field("outside", &FogCylinder::outside), json::field("soft", &FogCylinder::soft));
}();

template <>
inline constexpr auto json::shape<core::visuals::FogVolume> = [] {
  using core::visuals::FogVolume;
  return json::record("FogVolume", json::field("density", &FogVolume::density),
                      json::field("height", &FogVolume::height),
                      json::field("color", &FogVolume::color, json::as_index),
                      json::field("anisotropy", &FogVolume::anisotropy), json::field("noise", &FogVolume::noise),
                      json::field("drift", &FogVolume::drift), json::field("react", &FogVolume::react),
                      json::field("volume", &FogVolume::volume));
}();
