#pragma once
// Quick looks at a frame: does it show anything, is it light on black.
#include "vcam_core/frame.hpp"

namespace player::frame {

enum class LightOnBlack { No, Yes, Undecided };

// Dark corners and something bright inside: yes; a lit corner: no; all dark
// so far: undecided, ask again on a later frame.
LightOnBlack light_on_black(const vcam_core::DecodedFrame& frame);

// True when a camera frame shows anything but black (a frame without bytes,
// a GPU-only phone picture, counts as showing).
bool has_picture(const vcam_core::DecodedFrame& frame);

}  // namespace player::frame
