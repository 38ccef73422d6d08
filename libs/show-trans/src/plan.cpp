/*
 * Builds a clip's frame plan and maps each playback step to a source frame, repeating the last
 * frame past the end.
 */
#include "show_trans/sched/plan.hpp"

#include <algorithm>

namespace show_trans::sched {

Plan Plan::for_clip(const clip::Header& header) {
  if (header.accent) return {header.frames, header.frames, header.frames};
  return {header.frames, header.frames, header.cover};
}

std::uint32_t Plan::src(std::uint32_t i) const { return frames == 0 ? i : std::min(frames - 1, i); }

}  // namespace show_trans::sched
