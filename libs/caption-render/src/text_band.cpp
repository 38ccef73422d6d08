/*
 * Finds the tallest free strip for captions between obstacles, within a fixed range of rows and
 * text columns. Obstacles that reach into the columns are cut to the row range and sorted by top
 * edge, then one sweep downwards measures the gaps between them. With no free row left the result
 * is empty.
 */
#include <algorithm>
#include <array>
#include <utility>

#include "caption_render/layout.hpp"

namespace caption_render::layout {
namespace {

// The rows and text columns the band is looked for in.
constexpr std::int64_t kTop = 260;
constexpr std::int64_t kBottom = 1150;
constexpr std::int64_t kLeft = 60;
constexpr std::int64_t kRight = 900;

constexpr std::array<Rect, 6> kObstacles = {{
    {0, 360, 1080, 640},
    {60, 260, 200, 56},
    {0, 0, 1080, 240},
    {930, 760, 150, 940},
    {0, 1200, 900, 560},
    {0, 1760, 1080, 160},
}};

Rect band(std::int64_t top, std::int64_t height) {
  return {static_cast<std::int32_t>(kLeft), static_cast<std::int32_t>(top), static_cast<std::int32_t>(kRight - kLeft),
          static_cast<std::int32_t>(height)};
}

}  // namespace

std::span<const Rect> obstacles() { return kObstacles; }

std::optional<Rect> text_band(std::span<const Rect> obstacles) {
  std::vector<std::pair<std::int64_t, std::int64_t>> covered;
  for (const Rect& o : obstacles) {
    const std::int64_t x = o.x, y = o.y, w = o.width, h = o.height;
    // Edges are half open: an obstacle starting at x 899 counts, one starting at 900 or ending at
    // 60 does not.
    if (x > kRight - 1 || x + w < kLeft + 1) continue;
    const std::int64_t start = std::max(y, kTop), end = std::min(y + h, kBottom);
    if (start < end) covered.emplace_back(start, end);
  }
  if (covered.empty()) return band(kTop, kBottom - kTop);
  std::ranges::sort(covered);

  std::optional<std::pair<std::int64_t, std::int64_t>> best;  // start, height
  const auto compete = [&best](std::int64_t start, std::int64_t height) {
    // On equal heights the later gap wins, which is the lower one because the sweep runs
    // downwards.
    if (!best || height >= best->second) best = {start, height};
  };
  std::int64_t cur = kTop;
  for (const auto& [start, end] : covered) {
    if (start > cur) compete(cur, start - cur);
    // Taking the maximum keeps a short obstacle inside a taller one from moving the sweep back up.
    cur = std::max(cur, end);
  }
  if (cur <= kBottom - 1) compete(cur, kBottom - cur);
  if (!best) return std::nullopt;
  return band(best->first, best->second);
}

std::optional<Rect> text_band() { return text_band(obstacles()); }

}  // namespace caption_render::layout
