// The overlay source: the painted overlay over the frame on either path.
#include "player/frame/blend.hpp"
#include "player/frame/output.hpp"
#include "studio_sources.hpp"

namespace player::compose {

// Takes the slot's lock itself, so the thread that is between tick and end_frame must not call it:
// std::mutex is not recursive.
bool OverlaySource::shows_alone() const {
  std::lock_guard lock(slot_->mutex);
  return !slot_->rgba.empty();
}

std::expected<void, std::string> OverlaySource::tick(Frame&) {
  // Kept past the return: the draw calls read rgba and seq without locking.
  lock_ = std::unique_lock(slot_->mutex);
  return {};
}

std::expected<void, std::string> OverlaySource::draw_gpu(GpuLayers& target) {
  // An empty uploaded_seq_ equals no number, so the first picture is uploaded, and again after
  // gpu_changed.
  if (uploaded_seq_ != slot_->seq) {
    target.gpu.set_overlay(slot_->rgba);
    uploaded_seq_ = slot_->seq;
  }
  return {};
}

std::expected<void, std::string> OverlaySource::draw_cpu(CpuLayers& target) {
  if (rows_seq_ != slot_->seq) {
    rows_ = frame::painted_rows(slot_->rgba, vcam_core::kOutputSize.width);
    rows_seq_ = slot_->seq;
  }
  if (!slot_->rgba.empty()) target.add(frame::Layer::over_rgba_of(slot_->rgba, rows_));
  return {};
}

void OverlaySource::end_frame() {
  // Unlocking a lock that is not owned would throw.
  if (lock_.owns_lock()) lock_.unlock();
}

}  // namespace player::compose
