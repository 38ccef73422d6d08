/*
 * Builds the cinematic pipelines on first request and hands the same shared set to later callers.
 */
#include "render/detail/cine_pipeline_share.hpp"

namespace render {

std::shared_ptr<CinePipelineShare> share_cine_pipelines() { return std::make_shared<CinePipelineShare>(); }

std::expected<std::shared_ptr<const cine::CinePipelines>, std::string> shared_cine_pipelines(
    CinePipelineShare& share, const gpu::Device& device, const cine::CineSources& sources) {
  // A failed build stores nothing, so the next call tries again. After a success, device and
  // sources are no longer looked at.
  if (!share.built) {
    auto built = build_cine_pipelines(device, sources);
    if (!built) return std::unexpected(built.error());
    share.built = std::make_shared<const cine::CinePipelines>(std::move(*built));
  }
  return share.built;
}

}  // namespace render
