#pragma once
// `FxTarget`, the handle an effect video's decoder writes its frames through.
#include <cstdint>
#include <span>

#include "gpu/gpu.hpp"
#include "gpu_compositor/effect_records.hpp"

namespace gpu_compositor {

// Writes whole frames into one effect texture from any thread, through the
// device's queue, which orders them against the compositor's submissions. A
// handle taken before its slot's layer was replaced writes into the old
// texture, which is no longer drawn.
class FxTarget {
 public:
  FxTarget(gpu::Queue queue, gpu::Texture texture, std::uint32_t width, std::uint32_t height)
      : queue_(std::move(queue)), texture_(std::move(texture)), width_(width), height_(height) {}

  // False, writing nothing, when the size differs from the texture's or the
  // bytes fall short of width x height x 4.
  bool write(std::span<const std::uint8_t> bgra, std::uint32_t width, std::uint32_t height) const;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  gpu::Queue queue_;
  gpu::Texture texture_;
  std::uint32_t width_, height_;
};

}  // namespace gpu_compositor
