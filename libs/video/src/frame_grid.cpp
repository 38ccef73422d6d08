/*
 * Rounds picture times to the nearest start on a constant frame rate grid, in 128-bit integers so
 * the products cannot overflow; with a zero rate, snapping leaves times alone.
 */
#include "video/frame_grid.hpp"

#include <cmath>
#include <limits>

#include "ticks.hpp"

namespace video {
namespace {

using mp4::floor_div;
using mp4::Int128;

constexpr Int128 kSnapWindow = 10'000;  // 1 ms

Int128 den_of(const VideoInfo& info) { return info.fps_den == 0 ? 1 : info.fps_den; }

}  // namespace

Int128 index_of(const VideoInfo& info, Int128 t) {
  if (info.fps_num == 0) return 0;
  const Int128 den = den_of(info);
  return floor_div(t * info.fps_num + den * 5'000'000, den * mp4::kTicksPerSecond);
}

// Adding half the divisor rounds to the nearest tick: at 30/1, frames 1 and 2 start at 333333 and
// 666667.
Int128 time_of(const VideoInfo& info, Int128 index) {
  if (info.fps_num == 0) return 0;
  return floor_div(index * den_of(info) * 20'000'000 + info.fps_num, Int128{2} * info.fps_num);
}

std::int64_t VideoInfo::snap(std::int64_t t) const {
  if (fps_num == 0) return t;
  const Int128 s = time_of(*this, index_of(*this, t));
  const Int128 off = s - t;
  return (off <= kSnapWindow && off >= -kSnapWindow) ? mp4::clamp_i64(s) : t;
}

Span frame_span(const VideoInfo& info, std::int64_t pts, std::int64_t duration) {
  const std::int64_t s = info.snap(pts);
  // A time that snapping left alone and that is no grid time lies too far off: it keeps its own
  // duration.
  if (info.fps_num == 0 || (s == pts && time_of(info, index_of(info, pts)) != pts)) return {pts, duration};
  return {s, mp4::clamp_i64(time_of(info, index_of(info, s) + 1) - s)};
}

std::int64_t ticks_from_seconds(double seconds) {
  if (std::isnan(seconds)) return 0;
  const double ticks = std::round(seconds * 1e7);
  // 2^63, exactly representable: the first value past the signed range.
  constexpr double kLimit = 9223372036854775808.0;
  // Casting an out-of-range double is undefined, so infinities and huge values clamp first.
  if (ticks >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (ticks < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ticks);
}

}  // namespace video
