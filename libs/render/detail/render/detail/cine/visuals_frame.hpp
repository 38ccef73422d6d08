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

// One frame of one view: where it is recorded (the device, its queue, the
// pipeline set, the caller's encoder and the output at its size) and what it
// shows (the music, the vocal values, the scene's colours, the text layer,
// the dancers and the loaded models), with the pass timer while timing is on.
struct CineFrame {
  CineView view;
  const gpu::Device& device;
  const gpu::Queue& queue;
  const CinePipelines& set;
  gpu::CommandEncoder& encoder;
  const gpu::TextureView& output;
  std::uint32_t width = 0, height = 0;  // the output's size
  std::uint32_t requested_scale = 1;
  const core::features::MusicFrame& music;
  elements::VocalBlock carry{};
  std::span<const std::string> colours;
  const text::TextLayer* text = nullptr;
  dancers::Dancers* dancers = nullptr;
  std::span<const std::optional<models::MeshGpu>> models;
  gpu::PassTimer* timer = nullptr;
};

// A device object that cannot be made comes back as the error; the frame is
// then incomplete and the encoder should not be submitted.
std::expected<void, std::string> visuals_frame(const CineFrame& frame);

}  // namespace render::cine
