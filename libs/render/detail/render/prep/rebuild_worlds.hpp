#pragma once
// The scene's world list: one world pass per world element, made when the
// scene changes.
#include "core/scene.hpp"
#include "render/worlds/world_rows.hpp"

namespace render::visuals::prep {

// For every element of `scene` in order: a tunnel pass for a fractal tunnel,
// a prism pass for a prism field, a march pass for a march world (seeded by
// the scene). The rows follow the list: kept where they were, new ones zero
// with scale 1.
void rebuild_worlds(worlds::Worlds& worlds, const core::scene::Scene& scene);

}  // namespace render::visuals::prep
