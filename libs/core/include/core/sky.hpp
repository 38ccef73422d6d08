#pragma once
// The procedural sky behind the stage, its audio reactions, the reflection
// studio glossy surfaces show, and an optional HDR image used as light.
// Colours are palette indexes, checked against the palette by the scene's
// validation, not while reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/react.hpp"
#include "json/record.hpp"

namespace core::visuals {

enum class SkyKind : std::uint8_t { Gradient, Studio, Aurora, Nebula, Stars, Horizon };

struct Environment {
  std::string hdri;  // required: an equirectangular ".hdr" image
  float intensity = 1.0f;  // 0: no light from the image
  float rotation_deg = 0.0f;  // turn about the vertical axis
  friend bool operator==(const Environment&, const Environment&) = default;
};

// `Sky{}` is the record that reading "{}" gives.
struct Sky {
  SkyKind kind = SkyKind::Gradient;
  std::size_t color = 1;
  std::size_t color2 = 2;
  float intensity = 1.0f;
  float speed = 1.0f;  // rate of the sky's motion
  std::vector<scene::React> react;
  float reflect = 0.0f;  // 0 or less: no reflection studio
  float reflect_skin = 0.35f;  // share of the reflection on skin and eyes
  std::array<std::size_t, 2> reflect_colors{1, 2};  // the studio's left and right neon bands
  std::optional<Environment> environment;
  friend bool operator==(const Sky&, const Sky&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::SkyKind> = json::enumeration<core::visuals::SkyKind>(
    "gradient", "studio", "aurora", "nebula", "stars", "horizon");

template <>
inline constexpr auto json::shape<core::visuals::Environment> = [] {
  using core::visuals::Environment;
  return json::record("Environment", json::field("hdri", &Environment::hdri).required(),
                      json::field("intensity", &Environment::intensity),
                      json::field("rotation_deg", &Environment::rotation_deg));
}();

template <>
inline constexpr auto json::shape<core::visuals::Sky> = [] {
  using core::visuals::Sky;
  return json::record("Sky", json::field("kind", &Sky::kind), json::field("color", &Sky::color, json::as_index),
                      json::field("color2", &Sky::color2, json::as_index),
                      json::field("intensity", &Sky::intensity), json::field("speed", &Sky::speed),
                      json::field("react", &Sky::react), json::field("reflect", &Sky::reflect),
                      json::field("reflect_skin", &Sky::reflect_skin),
                      json::field("reflect_colors", &Sky::reflect_colors, json::as_index),
                      json::field("environment", &Sky::environment));
}();
