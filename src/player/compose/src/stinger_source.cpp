// The stinger source: one step of the show's stinger player each composed
// frame, into the compositor's slots or the processor's.
#include <utility>

#include "player/frame/output.hpp"
#include "studio_sources.hpp"

namespace player::compose {

std::expected<void, std::string> StingerSource::tick(Frame&) {
  stepped_ = false;
  return {};
}

std::expected<void, std::string> StingerSource::draw_gpu(GpuLayers& target) {
  stepped_ = true;
  target.gpu.stinger_size(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height);
  GpuStinger sink(target.gpu);
  if (!step_ || !step_(sink)) target.gpu.stinger_show(false, 0);
  return {};
}

std::span<const std::uint8_t> StingerSource::cover_cpu() {
  if (!std::exchange(stepped_, true)) {
    cpu_.set_up();
    if (!step_ || !step_(cpu_)) cpu_.release();
  }
  const std::span<const std::uint8_t> shown = cpu_.shown();
  // A frame of another size than the output is not drawn.
  return shown.size() == frame::kBgraBytes ? shown : std::span<const std::uint8_t>{};
}

}  // namespace player::compose
