#include "grade_row.hpp"

#include <immintrin.h>

#include "player/frame/output.hpp"

namespace player::frame {
namespace {

// Eight pixels at a time: the table read for each byte one by one (cheaper
// than three lane gathers), then the saturation on vector lanes in the same
// integer steps (arithmetic shifts) as one pixel's.
__attribute__((target("avx2"))) std::size_t grade_avx2(const std::uint8_t* src, std::uint32_t* out, std::size_t n,
                                                     const std::int32_t* table, int sat) {
  const __m256i byte = _mm256_set1_epi32(0xFF), zero = _mm256_setzero_si256();
  const __m256i factor = _mm256_set1_epi32(sat), half = _mm256_set1_epi32(128);
  auto saturated = [&](__m256i v, __m256i luma) __attribute__((target("avx2"))) {
    const __m256i off = _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(v, luma), factor), half), 8);
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(luma, off), zero), byte);
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (std::size_t k = i; k < i + 8; ++k) {
      const std::uint8_t* p = src + 4 * k;
      out[k] = static_cast<std::uint32_t>(table[p[0]] | table[p[1]] << 8 | table[p[2]] << 16);
    }
    if (sat == 256) continue;  // a factor of 256 gives every byte back unchanged
    __m256i* at = reinterpret_cast<__m256i*>(out + i);
    const __m256i px = _mm256_loadu_si256(at);
    __m256i b = _mm256_and_si256(px, byte), g = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte),
            r = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte);
    const __m256i weighted = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(r, _mm256_set1_epi32(77)), _mm256_mullo_epi32(g, _mm256_set1_epi32(150))),
        _mm256_mullo_epi32(b, _mm256_set1_epi32(29)));
    const __m256i luma = _mm256_srai_epi32(_mm256_add_epi32(weighted, half), 8);
    b = saturated(b, luma), g = saturated(g, luma), r = saturated(r, luma);
    _mm256_storeu_si256(at, _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(g, 8), _mm256_slli_epi32(r, 16))));
  }
  return i;
}

#define ZZ_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The saturation on sixteen words of blue | green << 8 | red << 16, in the
// same integer steps as one pixel's.
ZZ_AVX512 inline __m512i saturate16(__m512i px, int sat) {
  const __m512i byte = _mm512_set1_epi32(0xFF), zero = _mm512_setzero_si512();
  const __m512i factor = _mm512_set1_epi32(sat), half = _mm512_set1_epi32(128);
  const __m512i b = _mm512_and_si512(px, byte), g = _mm512_and_si512(_mm512_srli_epi32(px, 8), byte),
                r = _mm512_and_si512(_mm512_srli_epi32(px, 16), byte);
  const __m512i weighted = _mm512_add_epi32(
      _mm512_add_epi32(_mm512_mullo_epi32(r, _mm512_set1_epi32(77)), _mm512_mullo_epi32(g, _mm512_set1_epi32(150))),
      _mm512_mullo_epi32(b, _mm512_set1_epi32(29)));
  const __m512i luma = _mm512_srai_epi32(_mm512_add_epi32(weighted, half), 8);
  auto saturated = [&](__m512i v) ZZ_AVX512 {
    const __m512i off = _mm512_srai_epi32(_mm512_add_epi32(_mm512_mullo_epi32(_mm512_sub_epi32(v, luma), factor), half), 8);
    return _mm512_min_epi32(_mm512_max_epi32(_mm512_add_epi32(luma, off), zero), byte);
  };
  return _mm512_or_si512(saturated(b),
                         _mm512_or_si512(_mm512_slli_epi32(saturated(g), 8), _mm512_slli_epi32(saturated(r), 16)));
}

// Sixteen pixels at a time, every byte through the 256-byte table at once:
// two byte permutes each read one half of the table by a byte's low seven
// bits, and its top bit picks the half.
ZZ_AVX512 std::size_t grade_avx512(const std::uint8_t* src, std::uint32_t* out, std::size_t n,
                                   const std::uint8_t* table, int sat) {
  const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
  const __m512i colours = _mm512_set1_epi32(0x00FFFFFF);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i px = _mm512_loadu_si512(src + 4 * i);
    const __m512i low = _mm512_permutex2var_epi8(t0, px, t1), high = _mm512_permutex2var_epi8(t2, px, t3);
    __m512i graded = _mm512_and_si512(_mm512_mask_blend_epi8(_mm512_movepi8_mask(px), low, high), colours);
    if (sat != 256) graded = saturate16(graded, sat);  // a factor of 256 gives every byte back unchanged
    _mm512_storeu_si512(out + i, graded);
  }
  return i;
}

#undef ZZ_AVX512

}  // namespace

void grade_row(const std::uint8_t* src, std::uint32_t* out, std::size_t n, const LayerCache& c, RowBuild build) {
  std::size_t i = build == RowBuild::Avx512 ? grade_avx512(src, out, n, c.colour_bytes.data(), c.saturation) : 0;
  if (build != RowBuild::Portable)
    i += grade_avx2(src + 4 * i, out + i, n - i, c.colour_table.data(), c.saturation);
  for (; i < n; ++i) out[i] = graded_pixel(load32(src + 4 * i), c);
}

}  // namespace player::frame
