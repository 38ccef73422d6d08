#pragma once
// The swap morph's particles in the cinematic frame: the tracked face they
// start from and fly back to, their uniform filled and uploaded while the
// swap runs, and their draw at the end of the geometry pass.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/cine_records.hpp"
#include "render/frame_fills.hpp"
#include "render/morph_particles.hpp"

namespace render::subjects {
struct MorphState;
}

namespace render::visuals {

// Writes the swap morph's floats into `uniform` for a frame of `width` x
// `height`: size, clock, the travel and visibility weights; with a face,
// its block at float 40 (its last four floats the new head's frame) and the
// block at float 752: the anchor kept at the crossing when it is valid,
// else the face. Floats not named keep their values.
void morph_uniform(IntroU& uniform, const subjects::MorphState& morph, std::uint32_t width, std::uint32_t height,
                   const core::features::MusicFrame& music, const std::optional<FaceBlock>& face);

// Fills and uploads the morph's uniform when it has particles, is on and
// its visibility is above 0; returns whether it did.
bool fill_morph_sparks(subjects::MorphState& morph, const gpu::Queue& queue, std::uint32_t width,
                       std::uint32_t height, const core::features::MusicFrame& music,
                       const std::optional<FaceBlock>& face);

}  // namespace render::visuals
