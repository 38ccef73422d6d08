#pragma once
// What the clip on air brings to the frame besides its picture, worked out by
// the compose loop once a tick and read by the sources from the frame record.
#include <cstdint>
#include <memory>

#include "player/roomfx/pack.hpp"

namespace player::compose {

// The clip's room-effect pack with its play time, whether it cuts the person
// out, and how strongly it blurs the camera (power focus, 0 to 128).
struct ClipShares {
  std::shared_ptr<const roomfx::Pack> pack;  // while the clip shows
  std::uint64_t ms = 0;                      // since the clip's start
  bool cut_out = false;
  std::uint8_t blur = 0;
  bool operator==(const ClipShares&) const = default;
};

}  // namespace player::compose
