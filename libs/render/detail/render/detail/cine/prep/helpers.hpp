#pragma once
// The helpers every row writer shares: colour references, seeds, and the two
// class filters of the geometry draws.
#include <cstddef>
#include <cstdint>

#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::prep {

// The colour of palette reference `ref`: references 64 to 67 name the face
// world's colours while its palette is on, else the palette entry ref - 64;
// a missing palette entry is white.
Vec3 resolve_colour(const CineScene& scene, std::size_t ref);

// The seed (0 .. 996) a row stores for `value` under the scene seed.
float world_seed(std::uint64_t scene_seed, std::uint64_t value);

// Draw classes 1 and 2 go to the first geometry pass; the later pass draws
// the rest, or everything while `split` is off.
bool front_class_filter(const CineScene& scene, std::size_t draw);
bool back_class_filter(const CineScene& scene, bool split, std::size_t draw);

}  // namespace render::cine::prep
