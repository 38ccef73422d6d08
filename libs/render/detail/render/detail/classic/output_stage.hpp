#pragma once
// Full-screen passes and the output stage: the scene images written into the
// target (copy, crossfade, wipes) and clip layers blended on top. Render
// thread only.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "gpu/objects.hpp"
#include "render/detail/classic/output_kind.hpp"
#include "render/detail/classic/pipelines.hpp"

namespace render::classic {

// Keep the target's content, or clear it to a colour first.
using Load = std::variant<gpu::Color, std::monostate>;
inline constexpr std::monostate kKeep{};

// One render pass drawing a full-screen triangle with `pipeline` and group 0
// into `view`. A blend constant c sets the pass's constant to (c, c, c, c).
void draw_fullscreen(gpu::CommandEncoder& encoder, const gpu::TextureView& view, const Load& load,
                     const gpu::RenderPipeline& pipeline, const gpu::BindGroup& group,
                     std::optional<double> blend_constant = std::nullopt,
                     const std::optional<gpu::PassTimestampWrites>& timestamps = std::nullopt);

// The output pipeline for (kind, format), made on first use and cached in
// `pipelines`; later requests return the same pipeline.
std::expected<gpu::RenderPipeline, std::string> output_pipeline(ScenePipelines& pipelines, const gpu::Device& device,
                                                                OutKind kind, gpu::TextureFormat format);

}  // namespace render::classic
