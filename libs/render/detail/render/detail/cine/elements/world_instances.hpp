#pragma once
// The generative worlds as instances of the built-in base meshes: shards,
// growth segments, buildings, pillars, ribbons, lattice beams and slabs, or
// one displaced mesh, each world drawn as one range of the shared list.
#include <cstdint>
#include <vector>

#include "core/world.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::elements {

// The base meshes the geometry pass instances.
enum class MeshKind : std::uint32_t {
  Surface = 0,  // terrain, ocean, ribbons
  FloorPlane = 1,
  Tube = 2,  // a world tunnel
  Blob = 3,
  Box = 4,  // city, lattice, monoliths
  Shard = 5,
  Column = 6,  // growth, pillars
  Ring = 7,    // a tunnel element's rings
};

// One draw of the geometry pass: `count` instances of `mesh` from `first`.
struct DrawRange {
  MeshKind mesh = MeshKind::Surface;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  friend bool operator==(const DrawRange&, const DrawRange&) = default;
};

// Growth stops at this many segments, however large the record asks.
inline constexpr std::size_t kMaxGrowthSegments = 20'000;

// Appends the instances of `world` to `out`, each tagged with the world's
// `ordinal` among the scene's worlds; the draws come from one stream seeded
// by the world's seed and the scene seed. The range covers what was appended.
DrawRange generate_world(const core::visuals::World& world, std::uint32_t ordinal, std::uint64_t scene_seed,
                         std::vector<world::GInst>& out);

}  // namespace render::cine::elements
