/*
 * Measures the time between frames and writes a line with the median, 99th percentile and count
 * about every ten seconds. All work hangs on frame: it collects gaps and, once the window has run
 * out, sorts, reports and empties them. Without a new frame no line is written, however long the
 * pause.
 */
#include "scene_src/gap_stats.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <compare>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/log.hpp"

namespace scene_src {
namespace {

constexpr std::size_t kMaxGaps = 10'000;
constexpr auto kWindow = std::chrono::seconds(10);

bool switched_on() {
  // The environment is read once, on the first call; later changes have no effect.
  static const bool on = stats_switch(std::getenv("ZNQ_SCENE_STATS"));
  return on;
}

// The gap at fraction q of the sorted list; the index is worked out in
// 32-bit floats and rounded half away from zero.
float quantile(const std::vector<float>& sorted, float q) {
  // With 101 gaps, q 0.99 gives index 99. The list must not be empty, since size() - 1 would wrap.
  const float index = std::round(q * static_cast<float>(sorted.size() - 1));
  return sorted[std::min(static_cast<std::size_t>(index), sorted.size() - 1)];
}

}  // namespace

bool stats_switch(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

GapStats::GapStats(std::string name)
    : name_(std::move(name)), write_([](std::string_view line) { base::log_info(line); }) {}

GapStats::GapStats(std::string name, bool on, std::function<void(std::string_view)> write)
    : name_(std::move(name)), on_(on), write_(std::move(write)) {}

void GapStats::frame(Instant now) {
  if (!on_.value_or(switched_on())) return;
  const std::optional<Instant> previous = std::exchange(last_, now);
  if (previous && gaps_.size() < kMaxGaps)
    gaps_.push_back(std::chrono::duration<float, std::milli>(now - *previous).count());
  if (!window_start_) window_start_ = now;
  if (std::chrono::duration_cast<std::chrono::seconds>(now - *window_start_) < kWindow || gaps_.empty()) return;

  // The frame that closes a window opens the next, and last_ is kept, so the gap across the border
  // still counts.
  window_start_ = now;
  std::ranges::sort(gaps_, [](float a, float b) { return std::strong_order(a, b) < 0; });
  const std::string line = fmt::format("scene stats {}: p50 {:.1f} ms p99 {:.1f} ms n {}", name_,
                                       quantile(gaps_, 0.5f), quantile(gaps_, 0.99f), gaps_.size());
  gaps_.clear();
  write_(line);
}

}  // namespace scene_src
