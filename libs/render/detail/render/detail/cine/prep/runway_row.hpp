#pragma once
// The row of a runway piece read as kit material: its material from the
// runway's map, the fold of the transformer, strips, wear, the deconstruct
// of breakable pieces, the drive values and the grid drawn on the piece.
#include <cstddef>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// Completes the written row of model item `item` when it is a runway piece,
// the frame has runway drive values and the piece's material is in the
// runway's map; otherwise leaves the row as written.
void write_runway_material_row(ElemU& row, const CineScene& scene, std::size_t item,
                               const core::features::MusicFrame& music);

// The share of re-lighting at transformer weight `w`: 0 folded in or out,
// 0.6 half-way.
float relight_share(float w);

}  // namespace render::cine::prep
