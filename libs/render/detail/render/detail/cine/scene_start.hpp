#pragma once
// What a cinematic view starts over when a scene is set: the face-scene
// drive's share of the scene and the scene's world passes (the operator's
// command files are watched by the scene's visuals set-up). Render thread only.
#include "core/scene.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/state.hpp"

namespace render::cine {

void start_cine_scene(CineState& state, const prep::CineScene& prepared, const core::scene::Scene& scene);

}  // namespace render::cine
