/*
 * Judges window rectangles by plain arithmetic. read_window gathers what can be read of a window,
 * tracked turns that and the earlier entry into the geometry to record, and usable later decides
 * whether that geometry still fits the monitors.
 */
#include "windows/placement.hpp"

#include <algorithm>
#include <cstdint>

namespace windows {
namespace {

constexpr std::int64_t kMinOverlap = 80;

// The length two ranges share; negative when they are apart.
std::int64_t overlap(std::int64_t start_a, std::int64_t length_a, std::int64_t start_b, std::int64_t length_b) {
  // In 64 bits a 32-bit corner plus size cannot overflow.
  return std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b);
}

}  // namespace

bool usable(const Geometry& saved, std::span<const shell::Monitor> monitors) {
  if (saved.width == 0 || saved.height == 0) return false;
  const std::int64_t need_across = std::min<std::int64_t>(saved.width, kMinOverlap);
  const std::int64_t need_down = std::min<std::int64_t>(saved.height, kMinOverlap);
  // One monitor must satisfy both directions. An 800-wide window at x = -730 shows only 70 pixels
  // on a monitor starting at 0 and is refused.
  return std::ranges::any_of(monitors, [&](const shell::Monitor& m) {
    return overlap(saved.x, saved.width, m.x, m.width) >= need_across &&
           overlap(saved.y, saved.height, m.y, m.height) >= need_down;
  });
}

std::optional<Geometry> tracked(const WindowReading& now, const std::optional<Geometry>& earlier) {
  if (now.minimized || !now.position || !now.size) return std::nullopt;
  if (now.size->width <= 0 || now.size->height <= 0) return std::nullopt;
  // A window first seen maximised has no earlier rectangle, so its present one is recorded.
  if (now.maximized && earlier) {
    Geometry kept = *earlier;
    kept.maximized = true;
    return kept;
  }
  return Geometry{now.position->x, now.position->y, static_cast<std::uint32_t>(now.size->width),
                  static_cast<std::uint32_t>(now.size->height), now.maximized};
}

WindowReading read_window(const shell::Window& window) {
  WindowReading reading;
  reading.minimized = window.is_minimized().value_or(false);
  if (reading.minimized) return reading;
  if (auto position = window.outer_position()) reading.position = *position;
  if (auto size = window.inner_size()) reading.size = *size;
  reading.maximized = window.is_maximized().value_or(false);
  return reading;
}

}  // namespace windows
