#pragma once
// The face-scene effects of a cinematic frame: the VFX step that fills the
// emission instances and `VFrame`. Until it is built the step does nothing,
// the instance table stays empty and the effect passes draw nothing.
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

}  // namespace render::visuals
