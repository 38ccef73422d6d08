#pragma once
// The world element: a procedural landscape of one of eleven kinds with its
// surface. Not a world-logic element (march, prism, fractal tunnel). The
// surface's colours are palette indexes, checked against the palette by the
// scene's validation, not while reading.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/react.hpp"
#include "core/transform.hpp"
#include "json/record.hpp"

namespace core::visuals {

enum class WorldKind : std::uint8_t {
  Terrain, Crystals, Growth, Tunnel, City, Blob, Pillars, Ocean, Ribbons, Lattice, Monoliths,
};

// `Surface{}` is the record that reading "{}" gives.
struct Surface {
  std::size_t color = 1;
  std::size_t accent = 2;
  float metallic = 0.0f;
  float roughness = 0.5f;
  float glow = 1.0f;
  friend bool operator==(const Surface&, const Surface&) = default;
};

// `kind` is required; its initialiser only makes a blank record.
struct World {
  WorldKind kind = WorldKind::Terrain;
  std::uint64_t seed = 0;
  float size = 20.0f;
  float height = 1.0f;
  float detail = 0.5f;
  float flow = 0.0f;
  Surface surface;  // never optional: null is refused
  float build_from = 0.0f;
  float build_bars = 0.0f;
  std::optional<float> build_at;
  scene::Transform transform;
  std::vector<scene::React> react;
  friend bool operator==(const World&, const World&) = default;
};

}  // namespace core::visuals

template <>
inline constexpr auto json::shape<core::visuals::WorldKind> = json::enumeration<core::visuals::WorldKind>(
    "terrain", "crystals", "growth", "tunnel", "city", "blob", "pillars", "ocean", "ribbons", "lattice",
    "monoliths");

template <>
inline constexpr auto json::shape<core::visuals::Surface> = [] {
  using core::visuals::Surface;
  return json::record("Surface", json::field("color", &Surface::color, json::as_index),
                      json::field("accent", &Surface::accent, json::as_index),
                      json::field("metallic", &Surface::metallic), json::field("roughness", &Surface::roughness),
                      json::field("glow", &Surface::glow));
}();

template <>
inline constexpr auto json::shape<core::visuals::World> = [] {
  using core::visuals::World;
  return json::record("World", json::field("kind", &World::kind).required(), json::field("seed", &World::seed),
                      json::field("size", &World::size), json::field("height", &World::height),
                      json::field("detail", &World::detail), json::field("flow", &World::flow),
                      json::field("surface", &World::surface), json::field("build_from", &World::build_from),
                      json::field("build_bars", &World::build_bars), json::field("build_at", &World::build_at),
                      json::field("transform", &World::transform), json::field("react", &World::react));
}();
