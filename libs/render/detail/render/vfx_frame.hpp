#pragma once
// The face-scene effects of a cinematic frame: the VFX step that fills the
// instance table, the effects' lights in the frame uniform and `VFrame`,
// when the scene set has effects or orbit groups.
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
