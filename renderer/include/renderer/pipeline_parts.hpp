#pragma once
// A full-target draw that blends premultiplied colour, as the stage's
// composite and battle scene make them.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "gpu/gpu.hpp"

namespace renderer {

// A pipeline labelled `label` of two SPIR-V stages (entry "main"), without
// vertex buffers, drawing into one `format` target with premultiplied-alpha
// blending.
std::expected<gpu::RenderPipeline, std::string> premultiplied_pipeline(const gpu::Device& device,
                                                                       const std::string& label,
                                                                       const gpu::PipelineLayout& layout,
                                                                       std::span<const std::uint32_t> vertex_code,
                                                                       std::span<const std::uint32_t> fragment_code,
                                                                       gpu::TextureFormat format);

}  // namespace renderer
