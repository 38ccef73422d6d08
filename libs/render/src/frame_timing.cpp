/*
 * Keeps histories of GPU pass times and sums named CPU spans. CineTiming::poll drains the finished
 * frames of its pass timer into per-pass and total histories, or takes a single total from the
 * proxy when there is no timer. The perf functions share one thread-local record whose last_lap is
 * both the running clock and the on switch.
 */
#include "render/frame_timing.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

namespace render {

std::expected<CineTiming, gpu::Error> CineTiming::create(const gpu::Gpu& gpu) {
  auto timer = gpu::PassTimer::create(gpu.device, kPassNames);
  if (!timer) return std::unexpected(timer.error());
  CineTiming timing;
  timing.timer_ = std::move(*timer);
  return timing;
}

void CineTiming::poll() {
  if (!timer_) {
    if (auto ms = proxy_.take()) total_history_.push(*ms);
    return;
  }
  timer_->read_timestamps();
  for (const auto& frame : timer_->take_finished()) {
    for (std::size_t i = 0; i < std::min(frame.names.size(), gpu::kMaxTimedPasses); ++i) {
      // Bit i of the mask tells whether pass i has a time in this frame; without it nothing enters
      // the history.
      if (!(frame.mask & (1u << i))) continue;
      auto it = std::find(kPassNames.begin(), kPassNames.end(), frame.names[i]);
      if (it != kPassNames.end()) pass_history_[static_cast<std::size_t>(it - kPassNames.begin())].push(frame.ms[i]);
    }
    total_history_.push(frame.total_ms);
    if (log_) log_->push_back(frame);
  }
}

void CineTiming::keep_log(bool keep) {
  log_.reset();
  if (keep) log_.emplace();
}

namespace perf {
namespace {

struct SpanTimes {
  std::array<double, kSpanCount> accumulated{};
  std::optional<std::chrono::steady_clock::time_point> last_lap;
};
thread_local SpanTimes t_spans;

}  // namespace

void spans_on(bool on) {
  if (on) {
    t_spans.accumulated.fill(0.0);
    t_spans.last_lap = std::chrono::steady_clock::now();
  } else {
    t_spans.last_lap.reset();
  }
}

void lap(std::string_view name) {
  if (!t_spans.last_lap) return;
  auto now = std::chrono::steady_clock::now();
  auto it = std::find(kSpanNames.begin(), kSpanNames.end(), name);
  if (it != kSpanNames.end())
    t_spans.accumulated[static_cast<std::size_t>(it - kSpanNames.begin())] +=
        std::chrono::duration<double, std::milli>(now - *t_spans.last_lap).count();
  // Moves on even for an unknown name, so that time is dropped and not charged to the next span.
  t_spans.last_lap = now;
}

std::optional<std::array<double, kSpanCount>> take_spans() {
  if (!t_spans.last_lap) return std::nullopt;
  // Clears the sums but leaves the clock running.
  return std::exchange(t_spans.accumulated, {});
}

}  // namespace perf
}  // namespace render
