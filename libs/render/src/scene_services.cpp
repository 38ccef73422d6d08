/*
 * Fills the table of functions through which the renderer reaches clips, cinematic visuals,
 * subject points, runways and subject models. Some entries are existing functions stored directly,
 * and the others are small lambdas that adapt arguments or results. The renderer calls these
 * entries instead of the functions behind them, so an entry can be replaced without changing the
 * renderer.
 */
#include "render/detail/scene_services.hpp"

#include "clip/reader.hpp"
#include "core/runway_expand.hpp"
#include "core/subject.hpp"
#include "gpu/gpu_device.hpp"
#include "render/detail/cine/scene_visuals.hpp"
#include "render/detail/renderer_core.hpp"
#include "render/detail/subjects.hpp"

namespace render {

SceneServices default_scene_services(const OnceLog& once_log) {
  SceneServices services;
  services.models = models::default_model_services(once_log);
  services.open_clip = [](const std::filesystem::path& path) -> std::expected<std::unique_ptr<ClipSource>, std::string> {
    auto reader = clip::ClipReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    // Moves the reader to the heap and returns it as a ClipSource, so callers depend on that
    // interface alone.
    return std::make_unique<clip::ClipReader>(std::move(*reader));
  };
  // once_log is captured by value because the service is called long after the reference passed in
  // here may have ended.
  services.build_scene_vfx = [once_log](const gpu::Gpu& gpu, SceneSlot& slot, const core::scene::Scene& scene,
                                const std::filesystem::path& dir, const CineModelEntries& entries, float density,
                                cine::elements::SurfaceCaches& surfaces) -> std::expected<void, std::string> {
    // set_cinematic creates slot.cine before it calls this. refit_subject_model does not, and gets
    // this error for a slot without one.
    if (!slot.cine) return std::unexpected(std::string("cinematic scene without its resources"));
    return cine::build_scene_visuals(*slot.cine, slot.cine_scene, gpu.device, gpu.queue, scene, dir, entries,
                                        density, gpu.device.limits().max_texture_dimension_2d, surfaces, once_log);
  };
  services.subject_points = subjects::subject_points;
  // Takes the pairs by value, so the refresh thread can hand over its list.
  services.refresh_points = [](subjects::PointCache& cache,
                               std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs) {
    subjects::refresh_pairs(cache, pairs);
  };
  services.expand_runways = [](const core::scene::Scene& scene) -> std::optional<core::scene::Scene> {
    return core::runway::expand(scene);
  };
  services.subject_slot = core::subject::slot;
  services.scene_with = core::subject::scene_with;
  services.ease_face = core::subject::ease_face;
  return services;
}

}  // namespace render
