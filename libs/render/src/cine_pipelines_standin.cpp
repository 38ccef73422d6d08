/*
 * Gives the renderer an empty pipeline set, created on the first request and returned by reference
 * from then on.
 */
#include "render/cine_pipelines_standin.hpp"

#include "render/renderer.hpp"

namespace show_render {

CinePipelines build_cine_pipelines(const gpu::Gpu&) { return {}; }

const CinePipelines& Renderer::ensure_cine_pipelines(const gpu::Gpu& gpu) {
  if (!cine_pipelines_) cine_pipelines_.emplace(build_cine_pipelines(gpu));
  return *cine_pipelines_;
}

}  // namespace show_render
