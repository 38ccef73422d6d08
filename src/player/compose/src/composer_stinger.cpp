// The stinger step of each composed frame, on either path.
#include "player/compose/composer.hpp"
#include "player/frame/blend.hpp"
#include "vcam_core/nv12.hpp"

namespace player::compose {

void Composer::stinger_gpu() {
  stinger_stepped_ = true;
  gpu_->stinger_size(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height);
  GpuStinger sink(*gpu_);
  if (!stinger_step_ || !stinger_step_(sink)) gpu_->stinger_show(false, 0);
}

std::span<const std::uint8_t> Composer::step_stinger_cpu() {
  if (!std::exchange(stinger_stepped_, true)) {
    cpu_stinger_.set_up();
    if (!stinger_step_ || !stinger_step_(cpu_stinger_)) cpu_stinger_.release();
  }
  const std::span<const std::uint8_t> shown = cpu_stinger_.shown();
  // A frame of another size than the output is not drawn.
  return shown.size() == frame::kBgraBytes ? shown : std::span<const std::uint8_t>{};
}

std::expected<void, std::string> Composer::blend_stinger_cpu(std::span<const std::uint8_t> shown, bool want_nv12) {
  frame::blend_rgba_over(bgra_, shown);
  if (!want_nv12) return {};
  return vcam_core::bgra_to_nv12(bgra_, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, nv12_);
}

}  // namespace player::compose
