#pragma once
// The particles element: a cloud of particles. Its colour is a palette index,
// checked against the palette by the scene's validation, not while reading.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/react.hpp"
#include "json/record.hpp"

namespace core::scene {

// The first four keys are required; their initialisers only make a blank record.
struct Particles {
  std::uint32_t count = 0;
  float spread = 0.0f;
  float speed = 0.0f;
  float size = 0.0f;
  std::size_t color = 1;
  std::vector<React> react;
  std::array<float, 3> position{0.0f, 0.0f, 0.0f};
  bool follow = false;
  friend bool operator==(const Particles&, const Particles&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Particles> = [] {
  using core::scene::Particles;
  return json::record("Particles", json::field("count", &Particles::count).required(),
                      json::field("spread", &Particles::spread).required(),
                      json::field("speed", &Particles::speed).required(),
                      json::field("size", &Particles::size).required(),
                      json::field("color", &Particles::color, json::as_index),
                      json::field("react", &Particles::react), json::field("position", &Particles::position),
                      json::field("follow", &Particles::follow));
}();
