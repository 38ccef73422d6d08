#pragma once
// The framing maths of auto-follow, without state. Windows are in the layer's
// box coordinates: the upright picture is fitted to cover the box that the
// crop window stretches over the layer, and (0, 0, 1, 1) is the whole box.
#include <cstdint>
#include <optional>

#include "player/face/face.hpp"
#include "player/look/look.hpp"
#include "player/setup/follow.hpp"

namespace player::follow {

struct Size {
  double width = 0, height = 0;
};

// The window that shows `face` (fractions of the upright picture) at the
// settings' zoom with their headroom above it, kept inside the picture.
// Nothing when the box or the picture has no size.
std::optional<look::Window> face_window(const face::Face& face, const look::Window& crop, Size box, Size upright,
                                        const setup::follow::Follow& follow);

// Moves `from` toward `target` for `seconds` (at most 0.25 count) at the
// settings' speed; differences below 0.05 % of the crop size snap to it.
look::Window glide(const look::Window& from, const look::Window& target, const look::Window& crop, double seconds,
                   std::uint8_t speed);

}  // namespace player::follow
