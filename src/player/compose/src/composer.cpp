/*
 * Runs the sources through each output frame and keeps the picture they make. compose() ticks them
 * in list order, then draws on the GPU compositor if there is one, and on the processor when that
 * path gives no result. The processor path leaves its picture in bgra_ or a lent buffer, and
 * ensure_nv12() and ensure_bgra() make the other form later when it is asked for. Sources are told
 * whenever the compositor appears or goes away.
 */
#include "player/compose/composer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "base/log.hpp"
#include "player/frame/output.hpp"
#include "vcam_core/nv12.hpp"

namespace player::compose {

Composer::Composer(ComposerOptions options)
    : make_gpu_(std::move(options.make_gpu)), clock_(std::move(options.clock)) {}
Composer::~Composer() = default;

void Composer::insert_source(std::size_t index, std::shared_ptr<Source> source) {
  // An index past the end appends: with 3 sources, index 9 inserts at 3.
  sources_.insert(sources_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sources_.size())), std::move(source));
}

void Composer::update(const Settings& settings) {
  for (const auto& source : sources_) source->update(settings);
}

bool Composer::ensure_gpu() {
  // Once gpu_wanted_ is false no new compositor is tried, which keeps a failing one from being
  // made and logged on each frame.
  if (gpu_ || !gpu_wanted_) return gpu_ != nullptr;
  auto made = make_gpu_ ? make_gpu_()
                                : std::unexpected(std::string("no GPU compositor in this build"));
  if (!made) {
    base::log_error(fmt::format("GPU compositor unavailable, using the CPU: {}", made.error()));
    gpu_wanted_ = false;
    return false;
  }
  gpu_ = std::move(*made);
  gpu_changed();
  return true;
}

// Unlike gpu_failed(), this leaves gpu_wanted_ as it is, so the next compose() may make a
// compositor again.
void Composer::release_gpu() {
  gpu_frame_drawn_ = false;
  gpu_.reset();
  gpu_changed();
}

void Composer::gpu_failed(std::string_view what, const std::string& error) {
  base::log_error(fmt::format("{}: {}", what, error));
  gpu_.reset();
  gpu_wanted_ = false;
  gpu_frame_drawn_ = false;
  gpu_changed();
}

void Composer::gpu_changed() {
  for (const auto& source : sources_) source->gpu_changed();
}

void Composer::end_frame() {
  for (const auto& source : sources_) source->end_frame();
}

void Composer::advance_transition(bool with_bgra) {
  if (!transition_) return;
  const std::span<std::uint8_t> bgra = with_bgra ? std::span<std::uint8_t>(bgra_) : std::span<std::uint8_t>();
  if (!transition_->apply(nv12_, bgra, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height,
                          clock_->now(), &row_workers_))
    transition_.reset();
}

void Composer::blend_fade() { advance_transition(false); }

void Composer::ensure_nv12() {
  if (!nv12_stale_) return;
  nv12_stale_ = false;
  const frame::OutRows frame = lent_ ? frame::OutRows{lent_->bytes.data(), lent_->stride} : frame::OutRows::packed(bgra_);
  constexpr std::uint32_t width = vcam_core::kOutputSize.width, height = vcam_core::kOutputSize.height;
  nv12_.resize(frame::kNv12Bytes);
  // The chroma plane follows the luma plane directly: for a 1280 by 720 picture it would start at
  // byte 921600.
  vcam_core::bgra_to_nv12_planes({frame.data, frame.stride}, width, height, {nv12_.data(), width},
                                 {nv12_.data() + std::size_t{width} * height, width});
}

void Composer::ensure_bgra() {
  // Without a loan bgra_ already is the frame. Rows are copied one by one because the lent stride
  // may be wider than a packed row, and the loan is dropped only after the last copy.
  if (!lent_) return;
  bgra_.resize(frame::kBgraBytes);
  for (std::uint32_t y = 0; y < vcam_core::kOutputSize.height; ++y)
    std::memcpy(bgra_.data() + y * frame::kRowBytes, lent_->bytes.data() + y * lent_->stride, frame::kRowBytes);
  lent_.reset();
}

std::expected<bool, std::string> Composer::compose(Frame frame) {
  compose_thread_.check();
  if (!frame.camera && !frame.clip &&
      std::ranges::none_of(sources_, [](const std::shared_ptr<Source>& s) { return s->shows_alone(); }))
    return false;
  gap_stats_.frame(clock_->now());
  ensure_gpu();
  frame.now = clock_->now();
  frame.gpu = gpu_.get();
  frame.settled = {};
  // Whatever way the frame ends, what the sources took for it is let go.
  struct EndFrame {
    // The drawing paths may already have called end_frame() themselves, so a source can get it
    // twice for one frame.
    Composer& c;
    ~EndFrame() { c.end_frame(); }
  } end{*this};
  for (const auto& source : sources_)
    if (auto ticked = source->tick(frame); !ticked) return std::unexpected(ticked.error());

  // An empty result falls through to the processor with the same ticked frame; a held error is
  // returned as it is.
  if (gpu_)
    if (auto made = compose_gpu(frame)) return *made;
  return compose_cpu(frame);
}

}  // namespace player::compose
