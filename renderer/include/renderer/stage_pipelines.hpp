#pragma once
// The stage's pipelines from its last start: the driver's pipeline cache kept
// in the user's cache folder, so that a start finds the cinematic set built.
#include <filesystem>
#include <optional>

#include "base/user_dirs.hpp"
#include "gpu/pipeline_cache.hpp"

namespace renderer {

// "<cache folder>/scenewright/pipelines".
std::filesystem::path stage_pipelines_file(const base::UserEnv& env = base::UserEnv::of_process());

// The cache every later pipeline of `device` is built with; nothing (and a
// log line) when the driver makes none, and the stage builds without it.
std::optional<gpu::PipelineCache> open_stage_pipelines(const gpu::Device& device,
                                                      const base::UserEnv& env = base::UserEnv::of_process());

// Saves what the driver built since; a failure is logged, the stage goes on.
void save_stage_pipelines(std::optional<gpu::PipelineCache>& cache);

}  // namespace renderer
