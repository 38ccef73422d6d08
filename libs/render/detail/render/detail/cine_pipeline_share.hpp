#pragma once
// The cinematic pipeline set shared by the renderers of one device.
#include <expected>
#include <memory>
#include <string>

#include "render/detail/cine/pipelines.hpp"
#include "render/renderer.hpp"

namespace render {

struct CinePipelineShare {
  std::shared_ptr<const cine::CinePipelines> built;
};

// The share's set, built from `sources` on `device` on the first call.
std::expected<std::shared_ptr<const cine::CinePipelines>, std::string> shared_cine_pipelines(
    CinePipelineShare& share, const gpu::Device& device, const cine::CineSources& sources);

}  // namespace render
