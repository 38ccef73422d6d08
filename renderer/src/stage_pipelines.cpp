/*
 * Opens and saves the stage's compiled pipeline cache, turning each failure into a log line, so
 * that a caller goes on with an empty optional and can hand that same optional to the save.
 */
#include "renderer/stage_pipelines.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace renderer {

std::filesystem::path stage_pipelines_file(const base::UserEnv& env) {
  return base::user_folder(base::UserDir::cache, "scenewright", env) / "pipelines";
}

std::optional<gpu::PipelineCache> open_stage_pipelines(const gpu::Device& device, const base::UserEnv& env) {
  // The version this build was made as: another version's pipelines are not loaded.
  auto cache = gpu::PipelineCache::open(device, stage_pipelines_file(env), ZZ_VERSION);
  if (!cache) {
    base::log_error(fmt::format("stage pipeline cache: {}", cache.error().message));
    return std::nullopt;
  }
  return std::move(*cache);
}

void save_stage_pipelines(std::optional<gpu::PipelineCache>& cache) {
  // A cache that could not be opened has nothing to write.
  if (!cache) return;
  if (auto saved = cache->save(); !saved)
    base::log_error(fmt::format("stage pipeline cache {}: {}", cache->file().string(), saved.error()));
}

}  // namespace renderer
