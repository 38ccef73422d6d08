#pragma once
// Everything a cinematic scene needs that is not made per frame, built in
// one ordered step when the renderer sets the scene: the render-side
// elements, the face-scene effects with their flipbook atlases, the inner
// light's state, the director's backdrop lists and travel sparks, the eyes
// swarm, the element buffers, the textures and the HDR environment, and the
// watches on the operator's command files. What is kept across scenes (the
// effects' atlases, textures, the environment, the watches) is reused while
// its key is unchanged. Render thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/inner.hpp"
#include "core/scene.hpp"
#include "gpu/objects.hpp"
#include "render/detail/cine/drive/world_frame.hpp"
#include "render/detail/cine/elements/mesh_samples.hpp"
#include "render/detail/cine/elements/travel_sparks.hpp"
#include "render/detail/cine/lighting/ibl.hpp"
#include "render/detail/cine/vfx/state.hpp"
#include "render/detail/classic/morph_particles.hpp"
#include "render/detail/file_bytes.hpp"
#include "render/detail/gpu_image.hpp"
#include "render/detail/models/eyes_swarm_crop.hpp"
#include "render/detail/scene_services.hpp"

namespace render {
struct CineResources;
}

namespace render::cine {

namespace prep {
struct CineScene;
}

inline constexpr std::uint64_t kInnerLightBytes = 112;

// The inner light, made the first time a scene has inner rays.
struct InnerLightState {
  GpuImage blank;       // 1 x 1 transparent
  gpu::Buffer uniform;  // "inner light"
  std::optional<core::inner::InnerRays> settings;  // of the scene's first model that has them
  float burst_level = 0.0f;
  core::inner::BurstRamp ramp;
  float rays_level = 0.0f;     // the smoothed rays level
  float previous_time = 0.0f;  // the frame-input time of the last inner-light frame
  std::optional<std::array<float, 3>> held;  // the colour a burst shows
};

// The director's travel sparks over a model's points, framed by the
// points' centre and scale.
struct TravelPoints {
  std::vector<elements::TravelSpark> sparks;
  std::array<float, 3> centre{};
  float scale = 1.0f;
};

struct CachedTexture {
  FileTime modified;
  GpuImage texture;
};

struct SceneVisuals {
  std::optional<std::size_t> first_model;  // the model slot of the first model element with a loaded model
  std::optional<vfx::VfxState> vfx;
  std::optional<InnerLightState> inner;
  std::vector<std::vector<std::size_t>> backdrop_lists;  // per backdrop set of the director
  std::optional<TravelPoints> travel;
  std::optional<classic::MorphParticles> travel_sparks;
  models::eyes_swarm::SwarmState swarm;
  std::unordered_map<std::string, CachedTexture> textures;  // by absolute path
  std::optional<lighting::EnvTexture> environment;
};

// The travel points of the scene's first enabled director that travels with
// sparks: its `travel_points` file, else the first model's; none without.
std::expected<std::optional<TravelPoints>, std::string> travel_points(const core::scene::Scene& scene,
                                                                      const std::filesystem::path& dir);

// The background grid's state of a scene set: the first grid element's
// settings (none: no grid), the scene's seed and the face grid's level of the
// first model element (1 without one).
drive::BgGridState grid_state_of(const core::scene::Scene& scene);

// Keeps the texture of the picture `file` in `cache`: kept while its
// modification time is unchanged, else decoded (refused on its header when
// a side is over `limit`) and made again. Errors read "{path}: {reason}".
std::expected<void, std::string> cache_texture(std::unordered_map<std::string, CachedTexture>& cache,
                                               const gpu::Device& device, const gpu::Queue& queue,
                                               const std::filesystem::path& file, std::uint32_t limit);

// Builds the visuals of `scene` (its folder `dir`, one optional loaded model
// per element) into the slot's `cine` and `elements`; the first failure
// stops it with its text. `texture_limit` is the largest texture side the
// device takes; meshes are sampled through the renderer's `surfaces`. The
// scene's warnings (lights left out, refused surface overrides) go to the
// renderer's `once_log`, so a scene built again repeats none of them.
std::expected<void, std::string> build_scene_visuals(CineResources& cine,
                                                     std::optional<prep::CineScene>& elements,
                                                     const gpu::Device& device, const gpu::Queue& queue,
                                                     const core::scene::Scene& scene,
                                                     const std::filesystem::path& dir,
                                                     const CineModelEntries& entries, float density,
                                                     std::uint32_t texture_limit, elements::SurfaceCaches& surfaces,
                                                     const OnceLog& once_log);

}  // namespace render::cine
