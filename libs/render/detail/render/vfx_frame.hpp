#pragma once
// The face-scene effects of a cinematic frame: the VFX step that fills the
// emission instances and `VFrame`, and the effect passes over the current
// image. Until they are built the step does nothing and the passes leave the
// current image as it is.
#include <array>
#include <cstdint>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/cine_pipelines.hpp"
#include "render/cine_records.hpp"
#include "render/cine_state.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

void vfx_step(CineState& state, prep::CineScene& scene, const core::features::MusicFrame& music, FrameU& frame);

// Returns the image (0 or 1) that holds the result.
std::uint32_t encode_vfx_passes(gpu::CommandEncoder& encoder, const gpu::Queue& queue, const CinePipelines& set,
                                CineState& state, std::uint32_t current);

}  // namespace render::visuals
