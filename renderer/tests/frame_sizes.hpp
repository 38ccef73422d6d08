#pragma once
// The sizes a headless run in the test program draws at. Most runs check
// what a frame holds (a colour somewhere, that something is drawn, a reply, a
// log line) rather than how it looks at size, and a cinematic frame at full
// HD takes seconds on the software GPU: they draw small, their checks'
// places and counts given at full HD and scaled to the picture.
#include <cstddef>
#include <cstdint>

#include "picture_decode/png_rgba.hpp"
#include "renderer/command_line.hpp"

namespace renderer::testing {

struct FrameSize {
  std::uint32_t width, height;
};
constexpr FrameSize kFullHd{kHeadlessWidth, kHeadlessHeight};
// A sixth of full HD each way.
constexpr FrameSize kSmall{kHeadlessWidth / 6, kHeadlessHeight / 6};

// The frames a run in the test program draws unless it asks for more. The
// settings (and a world's prewarm) are applied before the first frame, and
// a check looks at what the last frame holds at its song time, so one frame
// shows it; a second costs as much again on the software GPU. The frame
// mode's own two frames are the scenewright runs' and the frame mode test's.
constexpr std::uint64_t kCheckedFrames = 1;

// A count of pixels in a full-HD picture scaled to the size of `picture`, rounded down.
inline std::size_t scaled_count(std::size_t full_hd, const picture_decode::png::Rgba& picture) {
  return full_hd * picture.width * picture.height / (std::size_t{kHeadlessWidth} * kHeadlessHeight);
}

}  // namespace renderer::testing
