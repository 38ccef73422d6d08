#pragma once
// The renderer's frame timing: the GPU passes it times, with their history
// and log while timing is on, and the CPU spans a frame is charged to.
// The timer mechanism itself is the GPU layer's (gpu/pass_timing.hpp).
#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "gpu/gpu_device.hpp"
#include "gpu/pass_timing.hpp"

namespace render {

// The renderer's timed passes, index = pass index (also the benchmark CSV's column order).
inline constexpr std::array<std::string_view, gpu::kMaxTimedPasses> kPassNames = {
    "shadow", "geometry", "splat", "resolve", "fog", "compose", "taa",
    "dof",    "mblur",    "bloom", "tonemap", "skin", "vfx",    "inner"};

// The renderer's GPU timing while it is on.
class CineTiming {
 public:
  static std::expected<CineTiming, gpu::Error> create(const gpu::Gpu& gpu);

  // Collects what finished since the last call; once per submitted frame.
  // Mappings and work-done callbacks finish inside `Device::poll` or
  // `Device::wait`, which the caller runs before this.
  void poll();
  // Drops any log; then keeps every accepted frame (true) or none (false).
  void keep_log(bool keep);

  std::optional<gpu::PassTimer>& timer() { return timer_; }
  gpu::SubmitProxy& proxy() { return proxy_; }
  const std::array<gpu::History, gpu::kMaxTimedPasses>& pass_history() const { return pass_history_; }
  const gpu::History& total_history() const { return total_history_; }
  std::optional<std::vector<gpu::PassMs>>& log() { return log_; }

 private:
  std::optional<gpu::PassTimer> timer_;
  std::array<gpu::History, gpu::kMaxTimedPasses> pass_history_;
  gpu::History total_history_;
  std::optional<std::vector<gpu::PassMs>> log_;
  gpu::SubmitProxy proxy_;
};

// Per-thread CPU spans: each lap charges the time since the previous lap on
// this thread to the named span.
namespace perf {

inline constexpr std::size_t kSpanCount = 17;
inline constexpr std::array<std::string_view, kSpanCount> kSpanNames = {
    "prep", "text", "clips", "scene", "upload", "groups", "skin", "shadow", "geom",
    "actors", "post", "vfx", "inner", "draw", "pipeline", "encode", "submit"};

// On: every accumulator 0 and the clock started. Off: laps do nothing.
void spans_on(bool on);
// Adds the time since the last lap to `name` (a name outside the list only restarts the clock).
void lap(std::string_view name);
// The accumulators in milliseconds, reset to 0; nothing while spans are off.
std::optional<std::array<double, kSpanCount>> take_spans();

}  // namespace perf
}  // namespace render
