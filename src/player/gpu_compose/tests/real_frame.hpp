#pragma once
// One real-size frame for both compose paths: a camera before a green
// screen, keyed; a clip keyed over it; and a painted overlay band.
#include <cstdint>
#include <vector>

#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "vcam_core/frame.hpp"

namespace player::gpu_compose::testing {

// The output's size: the frames' size.
inline constexpr std::uint32_t kW = vcam_core::kOutputSize.width, kH = vcam_core::kOutputSize.height;

struct RealFrame {
  vcam_core::DecodedFrame camera;  // 1080 x 1920: green with a skin-coloured block
  vcam_core::DecodedFrame clip;    // 1080 x 1920: green with a red square
  std::vector<std::uint8_t> overlay;
};
const RealFrame& real_frame();

// The studio's sources with the camera's green key on and the overlay painted.
void prepare(compose::Composer& composer, compose::Studio& studio);
// Two Composers with prepared studio sources: one on lavapipe with the
// validation layers on, one on the processor.
struct PreparedComposers {
  PreparedComposers();
  compose::Composer on_gpu;
  compose::Composer on_cpu;
  compose::Studio gpu_studio{on_gpu, {}};
  compose::Studio cpu_studio{on_cpu, {}};
};

// The colour of the pixel at (x, y) of a 1080 x 1920 NV12 frame, as (Y, U, V).
struct Yuv {
  int y, u, v;
};
Yuv yuv_at(const std::vector<std::uint8_t>& nv12, std::uint32_t x, std::uint32_t y);

}  // namespace player::gpu_compose::testing
