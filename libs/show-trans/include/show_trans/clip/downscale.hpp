#pragma once
// Resizing premultiplied stinger frames for packs below the canvas size.
#include <cstdint>
#include <span>
#include <vector>

namespace show_trans::clip {

// A box filter with a 4 x 4 ordered dither: each target pixel's channel is
// the mean of its source box plus a threshold between 1/32 and 31/32, rounded
// down. A target larger than the source repeats source pixels. `rgba` must be
// source_width x source_height x 4 bytes and every side at least 1 (anything
// else panics).
std::vector<std::uint8_t> downscale(std::span<const std::uint8_t> rgba, std::uint32_t source_width,
                                    std::uint32_t source_height, std::uint32_t target_width,
                                    std::uint32_t target_height);

}  // namespace show_trans::clip
