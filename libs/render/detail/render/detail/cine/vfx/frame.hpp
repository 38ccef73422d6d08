#pragma once
// The face-scene effects of a cinematic frame: the VFX step that fills the
// instance table, the effects' lights in the frame uniform and `VFrame`,
// when the scene set has effects or orbit groups.
#include <array>
#include <cstdint>

#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/state.hpp"

namespace render::cine::vfx {

void vfx_step(CineState& state, prep::CineScene& scene, const core::features::MusicFrame& music, FrameU& frame);

}  // namespace render::cine::vfx
