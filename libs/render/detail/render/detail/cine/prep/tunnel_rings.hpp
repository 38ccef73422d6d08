#pragma once
// The ring instances of one tunnel item: its rings along z in front of the
// travelling camera, scrolling with time and the music and wrapping round.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// Fills `out` (emptied first, its allocation kept) with one instance per
// ring of tunnel item `item` and returns the item's first instance slot.
// `item` must be below the number of tunnel items.
std::uint32_t tunnel_ring_instances(const CineScene& scene, const core::features::MusicFrame& music, std::size_t item,
                                    std::vector<world::GInst>& out);

}  // namespace render::cine::prep
