#pragma once
// The headless modes: a file of message lines rendered without a window into
// a PNG (1920 x 1080 from the command line); the bench mode renders many frames, measures each and
// writes a CSV table beside the picture. Everything runs on the calling thread.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "base/clock.hpp"
#include "gpu/gpu.hpp"
#include "gpu/types.hpp"
#include "render/renderer.hpp"
#include "renderer/command_line.hpp"

namespace renderer {

// The stage time of frame `index` of `frames`: the last at `seconds`, each
// earlier one 1/60 s before, never below 0.
float headless_frame_time(std::uint64_t frames, std::uint64_t index, float seconds);

// The device runs draw on and the cinematic pipeline set built on it: a
// process that renders many runs opens one and keeps it, so that it opens the
// device, builds the set and warms the nickname scene once.
struct HeadlessGpu {
  gpu::Gpu gpu;
  std::shared_ptr<render::CinePipelineShare> cine = render::share_cine_pipelines();
  // Set by the first run: the warm-up builds the scene's pipelines into the
  // set above and has the driver compile their shaders, which later runs on
  // the device find made.
  bool nickname_warmed = false;

  static std::expected<HeadlessGpu, std::string> open(const gpu::InstanceDescriptor& instance = {});
};

// Renders the run; replies (refused lines, queued errors, the ready reply)
// and the bench lines go to standard output. The error is the text the
// program reports before it ends with status 1. The 3-D frames step by and
// poll their command files at `clock`.
std::expected<void, std::string> run_headless(const Headless& run, const gpu::InstanceDescriptor& instance = {},
                                              std::shared_ptr<base::Clock> clock = base::system_clock());
// The same on a device opened before.
std::expected<void, std::string> run_headless(const Headless& run, HeadlessGpu& device,
                                              std::shared_ptr<base::Clock> clock = base::system_clock());

}  // namespace renderer
