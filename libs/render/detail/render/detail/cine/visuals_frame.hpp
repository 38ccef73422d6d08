#pragma once
// `visuals_frame`: one cinematic frame of one view, recorded into the
// caller's encoder. It keeps the view's targets in step with the size, runs
// the frame's steps (face-scene drive, camera and lights, scene
// preparation, effects), uploads the tables (growing any that outgrew their
// buffer) and encodes the passes from the shadow map to the tone map into
// `output`. Render thread only.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "base/clock.hpp"
#include "core/music_frame.hpp"
#include "gpu/objects.hpp"
#include "gpu/pass_timing.hpp"
#include "render/detail/cine/dancers/dancers.hpp"
#include "render/detail/cine/elements/emit_rows.hpp"
#include "render/detail/cine/pipelines.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/text/layer.hpp"
#include "render/detail/models/upload.hpp"

namespace render::cine {

// The view: its buffers with the driver's state, and its prepared scene.
struct CineView {
  CineResources& resources;
  prep::CineScene& scene;
  // The frame step and the command files' polling read this time, never the system's directly.
  base::Clock& clock = *base::system_clock();
};

// A device object that cannot be made comes back as the error; the frame is
// then incomplete and the encoder should not be submitted.
std::expected<void, std::string> visuals_frame(CineView view, const gpu::Device& device, const gpu::Queue& queue,
                                               const CinePipelines& set, gpu::CommandEncoder& encoder,
                                               const core::features::MusicFrame& music, const elements::VocalBlock& carry,
                                               std::span<const std::string> colours, std::uint32_t width,
                                               std::uint32_t height, std::uint32_t requested_scale,
                                               const gpu::TextureView& output, const text::TextLayer* text,
                                               dancers::Dancers* dancers,
                                               std::span<const std::optional<models::MeshGpu>> models,
                                               gpu::PassTimer* timer);

}  // namespace render::cine
