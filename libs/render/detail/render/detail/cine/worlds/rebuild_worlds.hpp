#pragma once
// The scene's world list: one world pass per world element, made when the
// scene changes.
#include <cstdint>

#include "core/scene.hpp"
#include "render/detail/cine/worlds/rows.hpp"

namespace render::cine::worlds {

// For every element of `scene` in order: a tunnel pass for a fractal tunnel,
// a prism pass for a prism field, a march pass for a march world. Each pass
// runs on a copy of its record under its own run seed, with its first effect
// bar rounded as the scheduler reads it. The rows follow the list: a world
// that keeps its place keeps its row, new ones are zero with scale 1.
void rebuild_worlds(worlds::Worlds& worlds, const core::scene::Scene& scene);

// A world's run seed: one SplitMix64 step of its record's own seed (0 for a
// march world, which carries none), and another of that, halves swapped,
// under the scene seed.
std::uint64_t world_run_seed(std::uint64_t own, std::uint64_t scene_seed);

// The bar of a world's first effect slot: at least 0, rounded up to a whole
// four-bar phrase.
float world_run_first_bar(float first);

}  // namespace render::cine::worlds
