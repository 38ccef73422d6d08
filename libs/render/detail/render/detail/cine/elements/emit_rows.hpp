#pragma once
// The particle systems of the prepared scene as the particle program reads
// them: one emitter row per system each frame, with the music reactions,
// the palette, the camera's travel, the mesh placement, face and blink.
#include <array>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::elements {

// The frame's vocal values: level, open, spread, hiss, syllable, phrase, phrase age.
using VocalBlock = std::array<float, 7>;

// Empties `rows`, keeping its capacity, and appends one row per particle
// system of `scene`, in the scene's order.
void emit_rows(const prep::CineScene& scene, const core::features::MusicFrame& music, const VocalBlock& vocal,
               std::vector<EmitU>& rows);

}  // namespace render::cine::elements
