/*
 * Builds one set of camera, clip and overlay pictures and paints the overlay into a studio whose
 * composer has the green key switched on. PreparedComposers does this for a software-driver GPU
 * composer and a processor one, so both start from equal settings. yuv_at then reads single pixels
 * back from NV12 output.
 */
#include "real_frame.hpp"

#include "gpu/testing/software_driver.hpp"
#include "player/frame/testing/test_frames.hpp"
#include "player/gpu_compose/studio_gpu.hpp"

namespace player::gpu_compose::testing {
namespace {

// x1 and y1 are exclusive, and the rectangle must lie inside the frame; alpha keeps its value.
void fill(vcam_core::DecodedFrame& f, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
          player::frame::testing::Bgr bgr) {
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) {
      std::uint8_t* p = f.data.data() + (std::size_t{y} * f.width + x) * 4;
      p[0] = bgr[0], p[1] = bgr[1], p[2] = bgr[2];
    }
}

}  // namespace

const RealFrame& real_frame() {
  // Built on the first call, then shared by all later ones.
  static const RealFrame frame = [] {
    RealFrame f;
    f.camera = player::frame::testing::solid(kW, kH, {0x33, 0xd9, 0x00});
    fill(f.camera, 300, 500, 800, 1500, {90, 140, 210});
    f.clip = player::frame::testing::solid(kW, kH, {0x30, 0xd0, 0x10});
    fill(f.clip, 100, 100, 400, 400, {20, 20, 230});
    f.overlay.assign(std::size_t{kW} * kH * 4, 0);
    for (std::size_t y = 1600; y < 1700; ++y)
      for (std::size_t x = 0; x < kW; ++x) {
        std::uint8_t* p = f.overlay.data() + (y * kW + x) * 4;
        p[0] = p[1] = p[2] = p[3] = 128;  // half-covering white, premultiplied
      }
    return f;
  }();
  return frame;
}

void prepare(compose::Composer& composer, compose::Studio& studio) {
  look::Look look;
  look.green.on = true;
  composer.update(compose::CameraLook{look});
  auto& slot = *studio.overlay();
  std::lock_guard lock(slot.mutex);
  slot.rgba = real_frame().overlay;
  ++slot.seq;
}

namespace {

compose::ComposerOptions on_lavapipe() {
  gpu::testing::use_software_driver();
  compose::ComposerOptions options;
  options.make_gpu = make_compositor(gpu::testing::validating_instance());
  return options;
}

}  // namespace

// The body runs once both studios exist, each already tied to its composer.
PreparedComposers::PreparedComposers() : on_gpu(on_lavapipe()) {
  prepare(on_gpu, gpu_studio);
  prepare(on_cpu, cpu_studio);
}

Yuv yuv_at(const std::vector<std::uint8_t>& nv12, std::uint32_t x, std::uint32_t y) {
  // One U, V pair serves a 2 x 2 block: (541, 401) reads chroma row 200 at bytes 540 and 541.
  const std::size_t chroma = std::size_t{kW} * kH + std::size_t{y / 2} * kW + (x & ~1u);
  return {nv12[std::size_t{y} * kW + x], nv12[chroma], nv12[chroma + 1]};
}

}  // namespace player::gpu_compose::testing
