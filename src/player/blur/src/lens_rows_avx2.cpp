// The AVX2 row operations of the lens blur: 16 samples a step in 16-bit
// lanes, four steps side by side, widened to 32 bits only for the
// fixed-point output. Each function
// carries its target and runs only where the processor has AVX2; tails take
// the portable rows.
#include <immintrin.h>

#include "lens_rows.hpp"

#define LENS_AVX2 __attribute__((target("avx2")))

namespace player::blur {

namespace {

constexpr std::size_t kStep = 16;

LENS_AVX2 __m256i load16(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
LENS_AVX2 void store16(std::uint16_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

LENS_AVX2 void widen_avx2(std::uint16_t* out, const std::uint8_t* in, std::size_t n) {
  std::size_t i = 0;
  for (; i + kStep <= n; i += kStep)
    store16(out + i, _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))));
  kPortableRows.widen(out + i, in + i, n - i);
}

// Four 16-sample steps side by side where a row has them, so that four
// chains of adds overlap instead of each waiting on the one before; the box
// sums of each step stay in a register from one half-width to the next.
constexpr std::size_t kSide = 4;
constexpr std::size_t kBlock = kSide * kStep;

LENS_AVX2 void box_sums_avx2(std::uint16_t* const* out, const std::uint16_t* centre, std::size_t step, std::uint32_t r,
                        std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    __m256i sum[kSide];
#pragma GCC unroll 4
    for (std::size_t q = 0; q < kSide; ++q) {
      sum[q] = load16(centre + i + q * kStep);
      store16(out[0] + i + q * kStep, sum[q]);
    }
    for (std::uint32_t h = 1; h <= r; ++h) {
      const std::uint16_t* left = centre + i - h * step;
      const std::uint16_t* right = centre + i + h * step;
#pragma GCC unroll 4
      for (std::size_t q = 0; q < kSide; ++q) {
        sum[q] = _mm256_add_epi16(sum[q], _mm256_add_epi16(load16(left + q * kStep), load16(right + q * kStep)));
        store16(out[h] + i + q * kStep, sum[q]);
      }
    }
  }
  for (; i + kStep <= n; i += kStep) {
    __m256i sum = load16(centre + i);
    store16(out[0] + i, sum);
    for (std::uint32_t h = 1; h <= r; ++h) {
      sum = _mm256_add_epi16(sum, _mm256_add_epi16(load16(centre + i - h * step), load16(centre + i + h * step)));
      store16(out[h] + i, sum);
    }
  }
  std::array<std::uint16_t*, 8 + 1> tails;
  for (std::uint32_t h = 0; h <= r; ++h) tails[h] = out[h] + i;
  kPortableRows.box_sums(tails.data(), centre + i, step, r, n - i);
}

// The disc's sums of four steps from i.
LENS_AVX2 void disc_sums(const Disc& disc, std::size_t i, __m256i* sums) {
#pragma GCC unroll 4
  for (std::size_t q = 0; q < kSide; ++q) sums[q] = load16(disc.rows[0] + i + q * kStep);
  for (std::size_t j = 1; j < disc.count; ++j) {
    const std::uint16_t* row = disc.rows[j] + i;
#pragma GCC unroll 4
    for (std::size_t q = 0; q < kSide; ++q) sums[q] = _mm256_add_epi16(sums[q], load16(row + q * kStep));
  }
}

// The disc's sums of the 16 samples from i.
LENS_AVX2 __m256i disc_sum(const Disc& disc, std::size_t i) {
  __m256i sum = load16(disc.rows[0] + i);
  for (std::size_t j = 1; j < disc.count; ++j) sum = _mm256_add_epi16(sum, load16(disc.rows[j] + i));
  return sum;
}

// The same disc from sample i on.
Disc from(const Disc& disc, std::size_t i) {
  Disc rest = disc;
  for (std::size_t j = 0; j < disc.count; ++j) rest.rows[j] += i;
  return rest;
}

// (sums x reciprocal + round) >> shift for 8 sums in 32-bit lanes.
LENS_AVX2 __m256i scale(__m128i sums, __m256i reciprocal, __m256i round, int shift) {
  const __m256i product = _mm256_mullo_epi32(_mm256_cvtepu16_epi32(sums), reciprocal);
  return _mm256_srli_epi32(_mm256_add_epi32(product, round), shift);
}

// 16 results in 32-bit lanes (lo, hi) to 16 bytes, saturating at 255.
LENS_AVX2 void pack_store(std::uint8_t* out, __m256i lo, __m256i hi) {
  const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(lo, hi), 0b11'01'10'00);
  const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
}

LENS_AVX2 __m256i splat(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
LENS_AVX2 __m128i low(__m256i v) { return _mm256_castsi256_si128(v); }
LENS_AVX2 __m128i high(__m256i v) { return _mm256_extracti128_si256(v, 1); }

// The portable output's formulas on 32-bit lanes, 16 samples a step.
struct Output {
  __m256i ra, rb, keep, take;  // the reciprocals; 256 - frac and frac

  LENS_AVX2 __m256i whole(__m128i a) const { return scale(a, ra, _mm256_set1_epi32(32768), 16); }
  LENS_AVX2 __m256i blend(__m128i a, __m128i b) const {
    const __m256i half8 = _mm256_set1_epi32(128);
    const __m256i inner = scale(a, ra, half8, 8), outer = scale(b, rb, half8, 8);
    const __m256i mix = _mm256_add_epi32(_mm256_mullo_epi32(inner, keep), _mm256_mullo_epi32(outer, take));
    return _mm256_srli_epi32(_mm256_add_epi32(mix, _mm256_set1_epi32(32768)), 16);
  }
  // The output bytes of the disc sums a (and b, with a fraction).
  LENS_AVX2 void store(std::uint8_t* out, __m256i a, __m256i b, bool blended) const {
    if (blended)
      pack_store(out, blend(low(a), low(b)), blend(high(a), high(b)));
    else
      pack_store(out, whole(low(a)), whole(high(a)));
  }
};

LENS_AVX2 __m256i splat16(std::uint32_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }

// The same integers on 16-bit lanes, where both reciprocals fit them (every
// disc but the single pixel's, whose reciprocal is 65,536). A sum times a
// reciprocal is its product's high half x 65,536 plus its low half, so
//   (s x r + 32768) >> 16 = high + (low >> 15)  (at most 256: the store saturates),
//   (s x r + 128) >> 8 = (high << 8) + (low >> 8) + bit 7 of low  (under 65,536).
// The blend m x keep + n x take (up to 24 bits) is taken as 256 H + L, H and L
// the same sums of the high and the low bytes of m and n (each at most 65,280),
// and (256 H + L + 32768) >> 16 = (H + (L >> 8) + 128) >> 8, its sums
// saturating at 65,535 where the result is 255 or more anyway.
struct Output16 {
  __m256i ra, rb, keep, take;

  LENS_AVX2 static __m256i shifted8(__m256i s, __m256i r) {
    const __m256i lo = _mm256_mullo_epi16(s, r), hi = _mm256_mulhi_epu16(s, r);
    const __m256i round = _mm256_and_si256(_mm256_srli_epi16(lo, 7), splat16(1));
    return _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(hi, 8), _mm256_srli_epi16(lo, 8)), round);
  }
  LENS_AVX2 __m256i whole(__m256i a) const {
    return _mm256_add_epi16(_mm256_mulhi_epu16(a, ra), _mm256_srli_epi16(_mm256_mullo_epi16(a, ra), 15));
  }
  LENS_AVX2 __m256i blend(__m256i a, __m256i b) const {
    const __m256i m = shifted8(a, ra), n = shifted8(b, rb), bytes = splat16(0xFF);
    const __m256i h = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(m, 8), keep),
                                       _mm256_mullo_epi16(_mm256_srli_epi16(n, 8), take));
    const __m256i l = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(m, bytes), keep),
                                       _mm256_mullo_epi16(_mm256_and_si256(n, bytes), take));
    return _mm256_srli_epi16(_mm256_adds_epu16(_mm256_adds_epu16(h, _mm256_srli_epi16(l, 8)), splat16(128)), 8);
  }
  LENS_AVX2 void store(std::uint8_t* out, __m256i a, __m256i b, bool blended) const {
    const __m256i v = blended ? blend(a, b) : whole(a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low(v), high(v)));
  }
};

// The disc sums stay in registers between summing and the output.
template <typename O>
LENS_AVX2 void output_rows(const O& o, std::uint8_t* out, const Disc& inner, const Disc& outer, std::uint32_t frac,
                           std::uint16_t* scratch, std::size_t n) {
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    __m256i a[kSide], b[kSide];
    disc_sums(inner, i, a);
    if (frac > 0) disc_sums(outer, i, b);
#pragma GCC unroll 4
    for (std::size_t q = 0; q < kSide; ++q) o.store(out + i + q * kStep, a[q], frac > 0 ? b[q] : a[q], frac > 0);
  }
  for (; i + kStep <= n; i += kStep) {
    const __m256i a = disc_sum(inner, i);
    o.store(out + i, a, frac > 0 ? disc_sum(outer, i) : a, frac > 0);
  }
  kPortableRows.output(out + i, from(inner, i), from(outer, i), frac, scratch, n - i);
}

LENS_AVX2 void output_avx2(std::uint8_t* out, const Disc& inner, const Disc& outer, std::uint32_t frac,
                           std::uint16_t* scratch, std::size_t n) {
  if (inner.reciprocal <= 0xFFFF && outer.reciprocal <= 0xFFFF)
    output_rows(Output16{splat16(inner.reciprocal), splat16(outer.reciprocal), splat16(256 - frac), splat16(frac)}, out,
                inner, outer, frac, scratch, n);
  else
    output_rows(Output{splat(inner.reciprocal), splat(outer.reciprocal), splat(256 - frac), splat(frac)}, out, inner,
                outer, frac, scratch, n);
}

}  // namespace

const RowOps kAvx2Rows{widen_avx2, box_sums_avx2, output_avx2};

}  // namespace player::blur

#undef LENS_AVX2
