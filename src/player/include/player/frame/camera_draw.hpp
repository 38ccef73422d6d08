#pragma once
// The camera layer on the processor: the look's window shown in its
// rectangle, turned, mirrored, colour-graded and green-keyed.
#include <cstdint>
#include <span>

#include "player/look/camera_layer.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

// Draws a full BGRA camera frame into the zeroed 1080 x 1920 BGRA output
// (checked by the caller), rebuilding the layer's processor tables only when
// what they were made from changed.
void draw_camera(std::span<std::uint8_t> out, const vcam_core::DecodedFrame& camera, look::CameraLayer& layer);

}  // namespace player::frame
