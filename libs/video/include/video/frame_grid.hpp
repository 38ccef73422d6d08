#pragma once
// The frame grid of a video's frame rate, and seconds as 100 ns units. The
// grid arithmetic runs in 128-bit integers so that no frame index or time
// of a 64-bit clock can overflow it.
#include <cstdint>

#include "video/video_info.hpp"

namespace video {

// The nearest frame index to `t` (halves upwards); 0 without a frame rate.
__int128 index_of(const VideoInfo& info, __int128 t);
// The start of frame `index`, rounded to the nearest unit; 0 without a frame rate.
__int128 time_of(const VideoInfo& info, __int128 index);

struct Span {
  std::int64_t pts = 0;
  std::int64_t duration = 0;
};

// The time and length a decoded picture at `pts` lasting `duration` is shown
// with: one grid period from its grid time when it lies on (or within 1 ms
// of) the grid, else its own.
Span frame_span(const VideoInfo& info, std::int64_t pts, std::int64_t duration);

// round(seconds × 10,000,000), halves away from zero, saturating at the
// 64-bit limits; NaN gives 0.
std::int64_t ticks_from_seconds(double seconds);

}  // namespace video
