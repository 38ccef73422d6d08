#pragma once
// Where the stinger player puts its frames: the stinger layer of a compositor
// with 14 frame slots, each one full frame of the layer's size.
#include <cstddef>
#include <cstdint>
#include <span>

namespace show_trans::player {

// Slot reason × 3 + k holds first frame k of the clip preloaded for that
// reason (slots 0 to 11); slots 12 and 13 take turns for playback frames.
inline constexpr std::size_t kSinkSlots = 14;
inline constexpr std::uint32_t kPreloadFrames = 3;
inline constexpr std::size_t kPlaybackSlot = 12;

class Sink {
 public:
  virtual ~Sink() = default;
  // Shows `slot` on the stinger layer, or hides the layer when `visible` is false.
  virtual void show(bool visible, std::size_t slot) = 0;
  // Replaces the slot's contents by one premultiplied RGBA frame, rows top to
  // bottom; true when the slot now holds it (a wrong size or slot is refused
  // and leaves the slot as it was).
  virtual bool write(std::size_t slot, std::span<const std::uint8_t> rgba) = 0;
};

}  // namespace show_trans::player
