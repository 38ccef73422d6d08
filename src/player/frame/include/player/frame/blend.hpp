#pragma once
// Premultiplied pictures drawn over the BGRA output, in integer arithmetic.
#include <cstdint>
#include <span>
#include <vector>

namespace player::frame {

// Premultiplied RGBA over BGRA, in place, over the pixels both have. The
// destination alpha is left as it is.
void blend_rgba_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src);

// Premultiplied BGRA over BGRA, channel by channel in the same byte order.
void blend_bgra_over(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src);

// One flag per row of a premultiplied picture `width` pixels wide: 1 when
// any of its pixels is not clear, else 0.
std::vector<std::uint8_t> painted_rows(std::span<const std::uint8_t> picture, std::uint32_t width);

}  // namespace player::frame
