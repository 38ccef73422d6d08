#pragma once
// The row converters behind bgra_to_nv12. The portable ones are the reference;
// the AVX2 and AVX-512 ones give the same bytes, and leave rows narrower than
// their step to the next narrower form.
#include <cstdint>

namespace vcam_core::nv12_rows {

// One row of luma: `width` BGRA pixels in, `width` bytes out.
void luma_scalar(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width);

// One row of interleaved Cb/Cr from two BGRA rows of `width` (even) pixels:
// `width` bytes out, one Cb and one Cr per 2 x 2 block.
void chroma_scalar(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                   std::uint8_t* __restrict dst, std::uint32_t width);

// The same, only to be called where the processor has AVX2.
void luma_avx2(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width);
void chroma_avx2(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                 std::uint8_t* __restrict dst, std::uint32_t width);

// The same, only to be called where the processor has AVX-512 F and BW.
void luma_avx512(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width);
void chroma_avx512(const std::uint8_t* __restrict top, const std::uint8_t* __restrict bottom,
                   std::uint8_t* __restrict dst, std::uint32_t width);

// The luma row by AVX-512 byte dot products, only where the processor has
// those too (see has_avx512_vnni).
void luma_avx512_vnni(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width);
bool has_avx512_vnni();

}  // namespace vcam_core::nv12_rows
