// The two ways the Composer draws a frame once its sources have ticked: on
// the GPU compositor, or on the processor.
#include <utility>

#include "base/log.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/preview.hpp"
#include "player/frame/blend.hpp"
#include "player/frame/output.hpp"
#include "player/frame/yuv.hpp"
#include "vcam_core/nv12.hpp"

namespace player::compose {

// An empty optional asks compose() to draw this frame on the processor instead, while a held error
// ends the frame.
std::optional<std::expected<bool, std::string>> Composer::compose_gpu(const Frame& frame) {
  const LoopFlags& flags = frame.flags;
  gpu_layers_.clear();
  GpuLayers target{frame, *gpu_, gpu_layers_};
  for (const auto& source : sources_)
    if (auto drawn = source->draw_gpu(target); !drawn) return std::unexpected(drawn.error());
  // A source has two ways to stop here: a returned error ends the frame and keeps the compositor,
  // while target.failed drops the compositor and moves the frame to the processor.
  if (target.failed) {
    gpu_failed("GPU compose failed, using the CPU", *target.failed);
    return std::nullopt;
  }
  // Layers the frame plan does not draw: this frame is made on the processor, the compositor kept.
  if (!GpuFrame::fits(gpu_layers_)) {
    if (!std::exchange(unplanned_logged_, true))
      base::log_error("the GPU frame plan does not draw this frame's layers, making it on the processor");
    return std::nullopt;
  }

  // The frame can stay on the GPU only if the sink takes surfaces and neither preview is asked
  // for; otherwise nv12_ is needed in memory.
  const bool surface_only = flags.sink_takes_surfaces && !flags.jpeg_preview_due && !frame.want_preview;
  target.settings.surface_only = surface_only;
  std::vector<std::uint8_t>* preview = frame.want_preview ? &preview_ : nullptr;
  auto composed = gpu_frame_.compose(*gpu_, gpu_layers_, target.settings, nv12_, preview);
  if (!composed) {
    gpu_failed("GPU compose failed, using the CPU", composed.error());
    return std::nullopt;
  }

  gpu_frame_drawn_ = true;
  // A loan or stale mark left by an earlier processor frame would make ensure_nv12() overwrite
  // this frame's NV12 with the old picture.
  lent_.reset();
  nv12_stale_ = false;
  if (!surface_only) {
    end_frame();
    // The transition is blended into NV12 before the conversion below, so the BGRA picture carries
    // it too.
    blend_fade();
    if (frame.want_bgra && !flags.sink_takes_surfaces) {
      if (auto converted =
              frame::nv12_to_bgra(nv12_, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, bgra_);
          !converted)
        return std::unexpected(converted.error());
    }
  }
  return true;
}

frame::OutRows Composer::processor_target(const Frame& frame, bool covered) {
  // A cover or a transition reworks the frame in the BGRA buffer afterwards.
  if (frame.want_bgra && frame.lender && !covered && !transition_) lent_ = frame.lender();
  // The lender may have given nothing, in which case the packed buffer is used. This test relies
  // on compose_cpu() having dropped the previous loan first.
  if (lent_) return {lent_->bytes.data(), lent_->stride};
  bgra_.resize(frame::kBgraBytes);
  return frame::OutRows::packed(bgra_);
}

std::expected<bool, std::string> Composer::compose_cpu(const Frame& frame) {
  gpu_frame_drawn_ = false;
  cpu_layers_.clear();
  CpuLayers target{frame, cpu_layers_};
  for (const auto& source : sources_)
    if (auto drawn = source->draw_cpu(target); !drawn) return std::unexpected(drawn.error());
  auto ready = frame_layers_.prepare(cpu_layers_);
  // With nothing to draw, false goes back before the loan, nv12_ or the stale mark is touched.
  if (!ready || !*ready) return ready;

  covers_.clear();
  for (const auto& source : sources_)
    if (auto cover = source->cover_cpu(); !cover.empty()) covers_.push_back(cover);
  const LoopFlags& flags = frame.flags;
  // NV12 can wait only when it is on demand, BGRA is wanted, no JPEG preview is due and no
  // transition runs, since a transition blends into nv12_. When it waits, nv12_stale_ tells
  // ensure_nv12() to convert later.
  const bool want_nv12 = !flags.nv12_on_demand || !frame.want_bgra || flags.jpeg_preview_due || transition_;
  lent_.reset();
  const frame::OutRows out = processor_target(frame, !covers_.empty());
  if (want_nv12) nv12_.resize(frame::kNv12Bytes);
  frame_layers_.draw(out, want_nv12 ? nv12_.data() : nullptr);
  nv12_stale_ = !want_nv12;
  if (!covers_.empty()) {
    // Covers rule out a loan, so the frame was drawn into bgra_. The NV12 drawn alongside lacks
    // the covers and is made again from the blended picture.
    for (std::span<const std::uint8_t> cover : covers_) frame::blend_rgba_over(bgra_, cover);
    if (want_nv12)
      if (auto made = vcam_core::bgra_to_nv12(bgra_, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height,
                                              nv12_);
          !made)
        return std::unexpected(made.error());
  }

  end_frame();
  advance_transition(true);
  // Taken after the transition step. A running transition also rules out a loan, so out then
  // points at the blended bgra_ and the preview shows the same picture.
  if (frame.want_preview) downsample_rgba(out.data, out.stride, preview_);
  return true;
}

}  // namespace player::compose
