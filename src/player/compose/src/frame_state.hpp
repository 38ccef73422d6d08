#pragma once
// What one frame of the Composer carries from step to step.
#include <mutex>
#include <optional>

#include "player/compose/composer.hpp"

namespace player::compose {

// How the camera's background is treated in this frame.
struct Composer::Treatment {
  enum class Kind { None, Cutout, ColourKey };
  bool layer_shown = true;
  Kind kind = Kind::None;  // set only when a camera frame is given and the layer is shown
  bool stage_wanted = false;
  std::optional<std::uint8_t> screen;  // display captured behind the camera
};

// The locks one frame holds, taken in this order: the screen feed's newest
// frame, then the overlay slot.
struct Composer::FrameLocks {
  std::unique_lock<std::mutex> screen;
  ScreenFrames* screen_frames = nullptr;
  bool new_screen = false;  // the feed holds a frame not taken before
  std::unique_lock<std::mutex> overlay;

  void release() {
    if (screen.owns_lock()) screen.unlock();
    if (overlay.owns_lock()) overlay.unlock();
  }
};

}  // namespace player::compose
