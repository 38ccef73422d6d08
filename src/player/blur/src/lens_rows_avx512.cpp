// The AVX-512 row operations of the lens blur: the AVX2 rows' integers, 32
// samples a step in 16-bit lanes, the last step of a row masked, and the
// output narrowed to bytes by one saturating conversion. They run only where
// the processor has AVX-512 BW.
#include <immintrin.h>


#include "lens_rows.hpp"

#define LENS_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

namespace player::blur {

namespace {

constexpr std::size_t kStep = 32;

// The samples of the step from i: all 32, or the last n - i of a row. Masked
// loads read nothing past the row, masked stores write nothing past it.
__mmask32 step_mask(std::size_t i, std::size_t n) {
  return n - i >= kStep ? ~__mmask32{0} : static_cast<__mmask32>((std::uint32_t{1} << (n - i)) - 1);
}

// Whole steps take plain loads and stores, the last step of a row masked ones.
LENS_AVX512 __m512i load32(__mmask32 m, const std::uint16_t* p) {
  return m == ~__mmask32{0} ? _mm512_loadu_si512(p) : _mm512_maskz_loadu_epi16(m, p);
}
LENS_AVX512 void store32(__mmask32 m, std::uint16_t* p, __m512i v) {
  if (m == ~__mmask32{0})
    _mm512_storeu_si512(p, v);
  else
    _mm512_mask_storeu_epi16(p, m, v);
}

LENS_AVX512 void widen_avx512(std::uint16_t* out, const std::uint8_t* in, std::size_t n) {
  for (std::size_t i = 0; i < n; i += kStep) {
    const __mmask32 m = step_mask(i, n);
    const __m256i bytes = m == ~__mmask32{0} ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i))
                                             : _mm512_castsi512_si256(_mm512_maskz_loadu_epi8(m, in + i));
    store32(m, out + i, _mm512_cvtepu8_epi16(bytes));
  }
}

// Four steps side by side where a row has them, so that four chains of adds
// overlap instead of each waiting on the one before; the rest a step at a time.
constexpr std::size_t kSide = 4;
constexpr std::size_t kBlock = kSide * kStep;

LENS_AVX512 void box_sums_avx512(std::uint16_t* const* out, const std::uint16_t* centre, std::size_t step,
                                 std::uint32_t r, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    __m512i sum[kSide];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < kSide; ++q) {
      sum[q] = _mm512_loadu_si512(centre + i + q * kStep);
      _mm512_storeu_si512(out[0] + i + q * kStep, sum[q]);
    }
    for (std::uint32_t h = 1; h <= r; ++h) {
      const std::uint16_t* left = centre + i - h * step;
      const std::uint16_t* right = centre + i + h * step;
#pragma GCC unroll 4
      for (std::size_t q = 0; q < kSide; ++q) {
        sum[q] = _mm512_add_epi16(sum[q], _mm512_add_epi16(_mm512_loadu_si512(left + q * kStep),
                                                           _mm512_loadu_si512(right + q * kStep)));
        _mm512_storeu_si512(out[h] + i + q * kStep, sum[q]);
      }
    }
  }
  for (; i < n; i += kStep) {
    const __mmask32 m = step_mask(i, n);
    __m512i sum = load32(m, centre + i);
    store32(m, out[0] + i, sum);
    for (std::uint32_t h = 1; h <= r; ++h) {
      sum = _mm512_add_epi16(sum, _mm512_add_epi16(load32(m, centre + i - h * step), load32(m, centre + i + h * step)));
      store32(m, out[h] + i, sum);
    }
  }
}

// The disc's sums of four whole steps from i.
LENS_AVX512 void disc_sums(const Disc& disc, std::size_t i, __m512i* sums) {
#pragma GCC unroll 4
  for (std::size_t q = 0; q < kSide; ++q) sums[q] = _mm512_loadu_si512(disc.rows[0] + i + q * kStep);
  for (std::size_t j = 1; j < disc.count; ++j) {
    const std::uint16_t* row = disc.rows[j] + i;
#pragma GCC unroll 4
    for (std::size_t q = 0; q < kSide; ++q) sums[q] = _mm512_add_epi16(sums[q], _mm512_loadu_si512(row + q * kStep));
  }
}

LENS_AVX512 __m512i disc_sum(const Disc& disc, __mmask32 m, std::size_t i) {
  __m512i sum = load32(m, disc.rows[0] + i);
  for (std::size_t j = 1; j < disc.count; ++j) sum = _mm512_add_epi16(sum, load32(m, disc.rows[j] + i));
  return sum;
}

// 16 of the 32 sums, widened to 32-bit lanes.
LENS_AVX512 __m512i low(__m512i v) { return _mm512_cvtepu16_epi32(_mm512_castsi512_si256(v)); }
LENS_AVX512 __m512i high(__m512i v) { return _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(v, 1)); }

LENS_AVX512 __m512i splat(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }

// (sums x reciprocal + round) >> shift.
LENS_AVX512 __m512i scale(__m512i sums, __m512i reciprocal, __m512i round, unsigned shift) {
  return _mm512_srli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(sums, reciprocal), round), shift);
}

// The portable output's formulas, 16 samples at a time.
struct Output {
  __m512i ra, rb, keep, take;  // the reciprocals; 256 - frac and frac

  LENS_AVX512 __m512i whole(__m512i a) const { return scale(a, ra, splat(32768), 16); }
  LENS_AVX512 __m512i blend(__m512i a, __m512i b) const {
    const __m512i inner = scale(a, ra, splat(128), 8), outer = scale(b, rb, splat(128), 8);
    const __m512i mix = _mm512_add_epi32(_mm512_mullo_epi32(inner, keep), _mm512_mullo_epi32(outer, take));
    return _mm512_srli_epi32(_mm512_add_epi32(mix, splat(32768)), 16);
  }
};

// The step's results, 16 in each half, to bytes saturating at 255 (narrowed
// in registers: the narrowing store to memory is slow on some processors).
LENS_AVX512 void store_bytes(std::uint8_t* out, __mmask32 m, __m512i lo, __m512i hi) {
  const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm512_cvtusepi32_epi8(lo)),
                                                _mm512_cvtusepi32_epi8(hi), 1);
  if (m == ~__mmask32{0})
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
  else
    _mm512_mask_storeu_epi8(out, m, _mm512_castsi256_si512(bytes));
}

LENS_AVX512 void output_avx512(std::uint8_t* out, const Disc& inner, const Disc& outer, std::uint32_t frac,
                               std::uint16_t*, std::size_t n) {
  const Output o{splat(inner.reciprocal), splat(outer.reciprocal), splat(256 - frac), splat(frac)};
  const auto store = [&](std::size_t i, __mmask32 m, __m512i a, __m512i b) LENS_AVX512 {
    if (frac == 0)
      store_bytes(out + i, m, o.whole(low(a)), o.whole(high(a)));
    else
      store_bytes(out + i, m, o.blend(low(a), low(b)), o.blend(high(a), high(b)));
  };
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    __m512i a[kSide], b[kSide];
    disc_sums(inner, i, a);
    if (frac > 0) disc_sums(outer, i, b);
#pragma GCC unroll 4
    for (std::size_t q = 0; q < kSide; ++q) store(i + q * kStep, ~__mmask32{0}, a[q], frac > 0 ? b[q] : a[q]);
  }
  for (; i < n; i += kStep) {
    const __mmask32 m = step_mask(i, n);
    const __m512i a = disc_sum(inner, m, i);
    store(i, m, a, frac > 0 ? disc_sum(outer, m, i) : a);
  }
}

}  // namespace

const RowOps kAvx512Rows{widen_avx512, box_sums_avx512, output_avx512};

}  // namespace player::blur

#undef LENS_AVX512
