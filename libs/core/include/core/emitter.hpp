#pragma once
// The particle emitter element: particles born in a shape and moved by one of
// seven motion models. Colours are palette indexes, checked against the
// palette by the scene's validation, not while reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/attractor.hpp"
#include "core/react.hpp"
#include "json/record.hpp"

namespace core::visuals {

// The particle pass numbers its motion models by these positions.
enum class EmitterMode : std::uint8_t { Flow, Vortex, Attractor, Galaxy, Fountain, Warp, Shell };

// Where a particle is born, scaled by the emitter's radius.
enum class EmitShape : std::uint8_t { Sphere, Shell, Disc, Ring, Box, Line };

struct Emitter {
  std::uint32_t count = 0;  // required; the initialiser only makes a blank record
  EmitterMode mode = EmitterMode::Flow;
  EmitShape shape = EmitShape::Sphere;
  float radius = 1.0f;
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  float speed = 1.0f;
  float life = 4.0f;         // seconds
  float curl = 0.35f;        // frequency of the curl-noise field
  float turbulence = 0.5f;   // strength of the curl-noise motion
  float size = 0.02f;
  float trail = 0.0f;        // streak length in seconds
  std::size_t color = 1;
  std::size_t color2 = 2;
  float brightness = 1.0f;
  Attractor attractor = Attractor::Lorenz;  // used by the "attractor" mode
  std::vector<scene::React> react;
  friend bool operator==(const Emitter&, const Emitter&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::EmitterMode> = json::enumeration<core::visuals::EmitterMode>(
    "flow", "vortex", "attractor", "galaxy", "fountain", "warp", "shell");

template <>
inline constexpr auto json::shape<core::visuals::EmitShape> =
    json::enumeration<core::visuals::EmitShape>("sphere", "shell", "disc", "ring", "box", "line");

template <>
inline constexpr auto json::shape<core::visuals::Emitter> = [] {
  using core::visuals::Emitter;
  return json::record(
      "Emitter", json::field("count", &Emitter::count).required(), json::field("mode", &Emitter::mode),
      json::field("shape", &Emitter::shape), json::field("radius", &Emitter::radius),
      json::field("position", &Emitter::position), json::field("speed", &Emitter::speed),
      json::field("life", &Emitter::life), json::field("curl", &Emitter::curl),
      json::field("turbulence", &Emitter::turbulence), json::field("size", &Emitter::size),
      json::field("trail", &Emitter::trail), json::field("color", &Emitter::color, json::as_index),
      json::field("color2", &Emitter::color2, json::as_index), json::field("brightness", &Emitter::brightness),
      json::field("attractor", &Emitter::attractor), json::field("react", &Emitter::react));
}();
