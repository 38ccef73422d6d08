#pragma once
// A stage scene's elements turned, once per scene, into the prepared
// cinematic scene: worlds grown from their seeds, tunnel rings, particle
// systems within one budget, the floor and fog, twelve lights out of any
// number, and the pose role of every element.
#include <expected>
#include <filesystem>
#include <string>

#include "core/scene.hpp"
#include "render/detail/cine/elements/mesh_samples.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/scene_services.hpp"

namespace render::cine::elements {

// The prepared scene of `scene`, whose relative sources are files inside
// `assets`; `models` holds the loaded model of element i at i (it may be
// shorter) and `scale` the stage's particle density; meshes are sampled
// through `surfaces` and the models it loads warn in `once_log`. The first
// failure (a character that is no ".glb" file, a mesh that cannot be
// sampled) stops the build with its text.
std::expected<prep::CineScene, std::string> build_elements(const core::scene::Scene& scene,
                                                           const std::filesystem::path& assets,
                                                           const CineModelEntries& models, float scale,
                                                           SurfaceCaches& surfaces, const OnceLog& once_log);

}  // namespace render::cine::elements
