// The stinger frames: fourteen slots of premultiplied RGBA written by the
// stinger player, the shown one drawn over the finished frame.
#include "objects.hpp"

namespace gpu_compositor {

void Compositor::stinger_size(std::uint32_t width, std::uint32_t height) {
  if (width == stinger_width_ && height == stinger_height_) return;
  stinger_free();
  stinger_width_ = width;
  stinger_height_ = height;
}

void Compositor::stinger_free() {
  stinger_showing_ = false;
  for (auto& slot : stinger_) slot.reset();
}

bool Compositor::stinger_write(std::size_t index, std::span<const std::uint8_t> rgba) {
  if (index >= kStingerSlots || rgba.size() != std::size_t{stinger_width_} * stinger_height_ * 4) return false;
  auto& slot = stinger_[index];
  if (!slot) {
    // Bound with the identity uniform: the frame covers the whole output.
    auto made = layer(stinger_width_, stinger_height_, gpu::TextureFormat::Rgba8Unorm, o_->params[0]);
    if (!made) return false;
    slot = std::move(*made);
  }
  if (!write_pixels(*slot, {rgba, stinger_width_, stinger_height_})) {
    slot.reset();
    return false;
  }
  return true;
}

void Compositor::stinger_show(bool showing, std::size_t index) {
  stinger_showing_ = showing && index < kStingerSlots;
  stinger_index_ = index;
}

}  // namespace gpu_compositor
