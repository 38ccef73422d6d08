#pragma once
// Planar YUV camera frames with packed rows to BGRA, by vcam_core's BT.601
// arithmetic.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace player::frame {

// The quarter-size U plane follows the luma plane, the V plane follows U.
std::expected<void, std::string> i420_to_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out);

// One interleaved plane of U, V pairs follows the luma plane.
std::expected<void, std::string> nv12_to_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out);

// Every `step`-th pixel of every `step`-th row of an NV12 frame, as a packed
// BGRA picture of (width / step) x (height / step): the same pixels as the
// whole frame converted and then sampled, for a fraction of the work.
std::expected<void, std::string> nv12_sampled_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t step,
                                                   std::vector<std::uint8_t>& out);

}  // namespace player::frame
