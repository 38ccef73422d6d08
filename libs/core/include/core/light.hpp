#pragma once
// The light element: a spot, point or sun light, optionally driven by a music
// band. Not the flyers' own light (core/flyers.hpp). Its colour is a palette
// index, checked against the palette by the scene's validation, not while
// reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/band.hpp"
#include "core/react.hpp"
#include "json/record.hpp"

namespace core::visuals {

enum class LightKind : std::uint8_t { Spot, Point, Sun };

// `LightAudio{}` is the record that reading "{}" gives.
struct LightAudio {
  Band band = Band::Bass;
  float gain = 1.0f;
  float floor = 0.3f;
  float attack = 0.06f;   // seconds
  float release = 0.3f;   // seconds

  // The level of `band` in `music`; the other keys shape it in the renderer.
  float band_level(const features::MusicFrame& music) const;
  friend bool operator==(const LightAudio&, const LightAudio&) = default;
};

// `Light{}` is the record that reading "{}" gives.
struct Light {
  LightKind kind = LightKind::Spot;
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  std::array<float, 3> target{0.0f, 0.0f, 0.0f};  // the point the light aims at
  std::size_t color = 1;
  float intensity = 10.0f;
  float angle = 30.0f;
  bool shadow = false;
  float sweep = 0.0f;  // spot lights only; 0: no sweep
  std::vector<scene::React> react;
  std::optional<LightAudio> audio;
  bool follow = false;  // travels with the camera rig
  std::int32_t priority = 0;
  std::string name;
  std::vector<float> looks;  // brightness factor per camera shot
  friend bool operator==(const Light&, const Light&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::LightKind> =
    json::enumeration<core::visuals::LightKind>("spot", "point", "sun");

template <>
inline constexpr auto json::shape<core::visuals::LightAudio> = [] {
  using core::visuals::LightAudio;
  return json::record("LightAudio", json::field("band", &LightAudio::band), json::field("gain", &LightAudio::gain),
                      json::field("floor", &LightAudio::floor), json::field("attack", &LightAudio::attack),
                      json::field("release", &LightAudio::release));
}();

template <>
inline constexpr auto json::shape<core::visuals::Light> = [] {
  using core::visuals::Light;
  return json::record(
      "Light", json::field("kind", &Light::kind), json::field("position", &Light::position),
      json::field("target", &Light::target), json::field("color", &Light::color, json::as_index),
      json::field("intensity", &Light::intensity), json::field("angle", &Light::angle),
      json::field("shadow", &Light::shadow), json::field("sweep", &Light::sweep), json::field("react", &Light::react),
      json::field("audio", &Light::audio), json::field("follow", &Light::follow),
      json::field("priority", &Light::priority), json::field("name", &Light::name),
      json::field("looks", &Light::looks));
}();
