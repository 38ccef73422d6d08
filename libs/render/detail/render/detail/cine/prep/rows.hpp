#pragma once
// The element rows that are not face models or eyes, each written in place
// into a zeroed row: worlds, plain model items, tunnel rings, the floor and
// the rows that reserve an index for each flyers rig.
#include <cstddef>

#include "core/music_frame.hpp"
#include "core/world.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// How far a world is built at the frame: by seconds from `build_at` when it
// has one, else by bars from `build_from`, over `build_bars` bars.
float build_progress(const core::visuals::World& world, const core::features::MusicFrame& music);

void write_world_row(ElemU& row, const CineScene& scene, const core::visuals::World& world,
                     const core::features::MusicFrame& music);
// The row of a model item without a face look.
void write_plain_model_row(ElemU& row, const CineScene& scene, const ModelItem& item,
                           const core::features::MusicFrame& music);
// The ring row of the tunnel item at `index`.
void write_tunnel_row(ElemU& row, const CineScene& scene, std::size_t index, const core::features::MusicFrame& music);
void write_floor_row(ElemU& row);
void write_flyers_row(ElemU& row);

}  // namespace render::cine::prep
