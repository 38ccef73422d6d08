#pragma once
// The pictures the compose loop publishes for the front end, and the pictures
// other threads hand to it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/notify.hpp"
#include "player/compose/overlay_slot.hpp"
#include "player_engine/locked.hpp"

namespace player_engine {

inline constexpr std::uint32_t kPreviewWidth = 270;
inline constexpr std::uint32_t kPreviewHeight = 480;
inline constexpr std::size_t kPreviewBytes = std::size_t{kPreviewWidth} * kPreviewHeight * 4;  // 518,400

// A picture with the sequence number it was published under.
struct SeqBytes {
  std::uint64_t seq = 0;
  std::vector<std::uint8_t> bytes;
};
// A picture slot, with the signal its readers wait on: woken after every
// publication into it (`preview_frame` waits on it).
struct FrameSlot : Locked<SeqBytes> {
  base::Notify published;
};

// The overlay painter's 1080 x 1920 premultiplied RGBA picture, shared with
// the composer.
using OverlaySlot = player::compose::OverlaySlot;

// The preview's wire form (its 8-byte sequence number, then its RGBA pixels)
// with the pixels as a JPEG file instead: a small part of the bytes for a page
// to carry, at full colour resolution and a quality where it looks the same
// at its size.
// Anything that is not a whole preview (the empty "nothing newer") is given
// back as it is.
inline constexpr int kPreviewJpegQuality = 90;
std::vector<std::uint8_t> jpeg_wire(std::vector<std::uint8_t> wire);

// Publishes a 270 x 480 RGBA preview under `seq` and wakes the slot's readers.
// Bytes of any other length change nothing and wake nobody.
void publish_rgba(FrameSlot& slot, std::uint64_t seq, std::span<const std::uint8_t> bytes);

}  // namespace player_engine
