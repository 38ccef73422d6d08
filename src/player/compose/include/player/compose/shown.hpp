#pragma once
// The geometry of the camera layer in the latest frame, so that a tap on the
// output can be mapped back into the camera picture.
#include <cstdint>
#include <mutex>
#include <optional>

#include "player/look/look.hpp"

namespace player::compose {

struct Shown {
  look::Window window;  // the follow or crop window
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  look::Look look;  // sanitized
};

// The camera source writes it every frame on the compose thread; the
// player's commands read it on theirs.
class ShownSlot {
 public:
  // Empty when the latest frame had no camera frame.
  std::optional<Shown> get() const;
  void set(std::optional<Shown> value);

 private:
  mutable std::mutex mutex_;
  std::optional<Shown> value_;  // guarded by mutex_
};

}  // namespace player::compose
