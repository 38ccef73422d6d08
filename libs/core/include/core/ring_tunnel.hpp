#pragma once
// The tunnel element, drawn as instanced rings (the fractal tunnel is a world
// element of its own). Its colour is a palette index, checked against the
// palette by the scene's validation, not while reading.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/react.hpp"
#include "json/record.hpp"

namespace core::scene {

// `radius`, `spacing` and `speed` are required; their initialisers only make a
// blank record.
struct Tunnel {
  std::uint32_t sides = 6;
  float radius = 0.0f;
  float spacing = 0.0f;
  float speed = 0.0f;
  std::size_t color = 1;
  float glow = 0.0f;
  float twist = 0.0f;
  float wobble = 0.0f;  // how far each ring's centre wobbles, as a share of the radius
  std::vector<React> react;
  friend bool operator==(const Tunnel&, const Tunnel&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::Tunnel> = [] {
  using core::scene::Tunnel;
  return json::record("Tunnel", json::field("sides", &Tunnel::sides),
                      json::field("radius", &Tunnel::radius).required(),
                      json::field("spacing", &Tunnel::spacing).required(),
                      json::field("speed", &Tunnel::speed).required(),
                      json::field("color", &Tunnel::color, json::as_index), json::field("glow", &Tunnel::glow),
                      json::field("twist", &Tunnel::twist), json::field("wobble", &Tunnel::wobble),
                      json::field("react", &Tunnel::react));
}();
