#pragma once
// How a started stinger clip plays: one pack frame per output frame, and the
// output frame at which it covers the canvas.
#include <cstdint>

#include "show_trans/clip/header.hpp"

namespace show_trans::sched {

struct Plan {
  std::uint32_t frames = 0;   // the clip's frame count
  std::uint32_t length = 0;   // output frames to play
  std::uint32_t release = 0;  // output frame at which the stinger passes its release point

  // An ordinary clip releases at its cover frame; an accent clip covers
  // nothing, so it is past release from its first frame.
  static Plan for_clip(const clip::Header& header);

  // The pack frame of output frame `i`: the last frame holds once the clip
  // ends (with no frames, `i` itself).
  std::uint32_t src(std::uint32_t i) const;

  friend bool operator==(const Plan&, const Plan&) = default;
};

}  // namespace show_trans::sched
