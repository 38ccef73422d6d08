#pragma once
// The mesh-particle element: a mesh drawn as particles, with an optional
// face, build and morph ramps and time window. Colours are palette indexes,
// checked against the palette by the scene's validation, not while reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/character.hpp"
#include "core/react.hpp"
#include "core/transform.hpp"
#include "core/window.hpp"
#include "json/record.hpp"

namespace core::visuals {

// `src` and `count` are required; the initialisers only make a blank record.
struct MeshParticles {
  std::string src;
  std::uint32_t count = 0;
  scene::Transform transform;
  float size = 0.02f;
  std::size_t color = 1;
  std::size_t color2 = 2;
  float brightness = 1.0f;
  float jitter = 0.0f;
  float disperse = 0.0f;
  float spin = 0.0f;
  std::optional<Face> face;
  std::vector<scene::React> react;
  float build_from = 0.0f;
  float build_bars = 0.0f;  // 0 or less: no build ramp
  std::optional<std::string> morph;
  float morph_from = 0.0f;
  float morph_bars = 0.0f;
  std::optional<Window> window;
  friend bool operator==(const MeshParticles&, const MeshParticles&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::MeshParticles> = [] {
  using core::visuals::MeshParticles;
  return json::record(
      "MeshParticles", json::field("src", &MeshParticles::src).required(),
      json::field("count", &MeshParticles::count).required(), json::field("transform", &MeshParticles::transform),
      json::field("size", &MeshParticles::size), json::field("color", &MeshParticles::color, json::as_index),
      json::field("color2", &MeshParticles::color2, json::as_index),
      json::field("brightness", &MeshParticles::brightness), json::field("jitter", &MeshParticles::jitter),
      json::field("disperse", &MeshParticles::disperse), json::field("spin", &MeshParticles::spin),
      json::field("face", &MeshParticles::face), json::field("react", &MeshParticles::react),
      json::field("build_from", &MeshParticles::build_from), json::field("build_bars", &MeshParticles::build_bars),
      json::field("morph", &MeshParticles::morph), json::field("morph_from", &MeshParticles::morph_from),
      json::field("morph_bars", &MeshParticles::morph_bars), json::field("window", &MeshParticles::window));
}();
