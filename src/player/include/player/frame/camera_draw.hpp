#pragma once
// The camera layer on the processor: the look's window shown in its
// rectangle, turned, mirrored, colour-graded and green-keyed.
#include <cstdint>
#include <span>

#include "player/look/camera_layer.hpp"
#include "vcam_core/frame.hpp"

namespace player::frame {

// Draws a full BGRA camera frame (checked by the caller) into the 1080 x 1920
// BGRA output, rebuilding the layer's processor tables only when what they
// were made from changed. With `over_backdrop` the output already holds an
// opaque picture that shows around and through the camera; otherwise the
// layer's backdrop or opaque black does.
void draw_camera(std::span<std::uint8_t> out, const vcam_core::DecodedFrame& camera, look::CameraLayer& layer,
                 bool over_backdrop = false);

}  // namespace player::frame
