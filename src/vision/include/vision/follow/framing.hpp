#pragma once
// The framing maths of auto-follow, without state. Windows are in the layer's
// box coordinates: the upright picture is fitted to cover the box that the
// crop window stretches over the layer, and (0, 0, 1, 1) is the whole box.
#include <cstdint>
#include <optional>

#include "vision/face/face.hpp"
#include "player/look/look.hpp"
#include "vision/follow/settings.hpp"

namespace vision::follow {

struct Size {
  double width = 0, height = 0;
};

// The window that shows `face` (fractions of the upright picture) at the
// settings' zoom with their headroom above it, kept inside the picture.
// Nothing when the box or the picture has no size.
std::optional<player::look::Window> face_window(const face::Face& face, const player::look::Window& crop, Size box, Size upright,
                                        const vision::follow::Follow& follow);

// Moves `from` toward `target` for `seconds` (at most 0.25 count) at the
// settings' speed; differences below 0.05 % of the crop size snap to it.
player::look::Window glide(const player::look::Window& from, const player::look::Window& target, const player::look::Window& crop, double seconds,
                   std::uint8_t speed);

}  // namespace vision::follow
