#pragma once
// The kind codes in a.x of an element row, as the world and model programs
// test them (rounded with +0.5), and the code of each world kind.
#include <array>
#include <cstddef>

#include "core/world.hpp"

namespace render::cine::prep {

inline constexpr float K_TERRAIN = 0.0f;
inline constexpr float K_CRYSTALS = 1.0f;
inline constexpr float K_GROWTH = 2.0f;
inline constexpr float K_TUNNEL = 3.0f;
inline constexpr float K_CITY = 4.0f;
inline constexpr float K_BLOB = 5.0f;
inline constexpr float K_PILLARS = 6.0f;
inline constexpr float K_FLOOR = 7.0f;
inline constexpr float K_OCEAN = 8.0f;
inline constexpr float K_RIBBONS = 9.0f;
inline constexpr float K_LATTICE = 10.0f;
inline constexpr float K_MONOLITHS = 11.0f;
inline constexpr float K_RINGS = 12.0f;
// The model program has a pipeline of its own, so its 8 never meets the ocean's.
inline constexpr float K_MODEL = 8.0f;

// The code of each `WorldKind`, in enum order; 7 and 12 are the floor's and
// the rings', so no world kind takes them.
inline constexpr std::array<float, 11> kWorldKindCodes{K_TERRAIN, K_CRYSTALS, K_GROWTH, K_TUNNEL,
                                                       K_CITY,    K_BLOB,     K_PILLARS, K_OCEAN,
                                                       K_RIBBONS, K_LATTICE,  K_MONOLITHS};

constexpr float world_kind_code(core::visuals::WorldKind kind) {
  return kWorldKindCodes[static_cast<std::size_t>(kind)];
}

}  // namespace render::cine::prep
