/*
 * Maps a time to a frame index and refuses pictures with a side above the cap, working from the
 * header's fields alone.
 */
#include "clip/clip_header.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "picture_decode/side_cap.hpp"

namespace clip {

std::uint32_t ClipHeader::frame_at(bool looping, double t) const {
  // An empty clip has to leave here: the modulo would divide by zero and `frame_count - 1` would
  // wrap.
  if (frame_count == 0) return 0;
  const double time = std::isnan(t) ? 0.0 : std::max(t, 0.0);
  // Saturating in 64 bits comes before the modulo or clamp, so a huge product still ends on a
  // frame that exists.
  const auto f = base::saturate_cast<std::uint64_t>(std::floor(static_cast<double>(fps) * time));
  if (looping) return static_cast<std::uint32_t>(f % frame_count);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(f, frame_count - 1));
}

std::optional<std::string> refuse_picture_size(const ClipHeader& header) {
  constexpr picture_decode::SideCap kCap{kMostClipSide, kMostClipSide};
  if (header.width <= kCap.width && header.height <= kCap.height) return std::nullopt;
  return picture_decode::refuse_size("clip frame", header.width, header.height, kCap);
}

}  // namespace clip
