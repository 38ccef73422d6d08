#pragma once
// A camera picture turned upright and fitted, with black borders, into the
// fixed input size of a net as RGB bytes. The person cut-out and the pose
// tracker feed their nets this way.
#include <cstdint>
#include <optional>
#include <vector>

#include "player/look/orientation.hpp"
#include "vcam_core/frame.hpp"

namespace vision::person {

// Where the picture sits inside the net input, in net pixels: the left and
// top border and the picture's size.
struct Fit {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Fit&) const = default;
};

struct Letterbox {
  std::vector<std::uint8_t> rgb;  // net width x height x 3, row-major
  Fit fit;
};

// Nearest sampling; NV12 colours by the BT.601 video-range formula. Nothing
// for a frame 1 pixel wide or high or less, or with fewer bytes than its size
// and format need.
std::optional<Letterbox> letterbox(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m,
                                   std::uint32_t net_width, std::uint32_t net_height);
// The same into `out`, whose memory is reused (a net fed frame after frame
// asks the heap for nothing); false, and `out` as it was, where the above
// gives nothing.
bool letterbox_into(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m, std::uint32_t net_width,
                    std::uint32_t net_height, Letterbox& out);

}  // namespace vision::person
