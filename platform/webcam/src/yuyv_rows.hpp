#pragma once
// The row converters behind yuyv_to_bgra. The portable one is the reference;
// the AVX2 one gives the same bytes and finishes each row's tail with it.
#include <cstdint>

namespace webcam::yuyv_rows {

// One row of `width` (even) pixels: width x 2 bytes of Y0 U Y1 V in,
// width x 4 bytes of BGRA out.
void row_scalar(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width);

// The same, only to be called where the processor has AVX2.
void row_avx2(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width);

}  // namespace webcam::yuyv_rows
