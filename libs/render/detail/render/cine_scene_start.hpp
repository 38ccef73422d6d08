#pragma once
// What a cinematic view starts over when a scene is set: the face-scene
// drive's share of the scene, with the operator's command files in the
// scene's folder, and the scene's world passes. Render thread only.
#include <filesystem>

#include "core/scene.hpp"
#include "render/cine_state.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

void start_cine_scene(CineState& state, const prep::CineScene& prepared, const core::scene::Scene& scene,
                      const std::filesystem::path& dir);

}  // namespace render::visuals
