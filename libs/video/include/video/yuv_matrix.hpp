#pragma once
// The YUV-to-RGB rows of a video's colour matrix and range: each output
// channel is its row dotted with (Y, Cb, Cr, 1), the three inputs normalised
// to 0..1. The NV12 pass reads them as its uniform block.
#include <array>
#include <cstddef>

namespace video {

// std140 uniform block "nv12", 48 bytes.
struct Nv12Params {
  std::array<float, 4> r{};
  std::array<float, 4> g{};
  std::array<float, 4> b{};
};
static_assert(sizeof(Nv12Params) == 48);
static_assert(offsetof(Nv12Params, r) == 0);
static_assert(offsetof(Nv12Params, g) == 16);
static_assert(offsetof(Nv12Params, b) == 32);

// BT.709 or else BT.601 weights; full range or else video range (16–235
// luma, 16–240 chroma). Computed in double precision, stored as single.
Nv12Params yuv_to_rgb_matrix(bool bt709, bool full_range);

}  // namespace video
