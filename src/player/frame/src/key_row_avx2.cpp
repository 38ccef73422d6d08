// The green key on eight colours at once (sixteen with AVX-512): colours
// deep inside the key decided in bulk, the memo read for the other places,
// and the colours it lacks keyed on vector lanes,
// operation for operation the float maths of `GreenKey::key_slow`, so that
// both give the same bytes.
#include <immintrin.h>

#include "player/frame/green_key.hpp"

#include "key_weights.hpp"

namespace player::frame {
namespace {

#define ZZ_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Every step below is one IEEE operation, rounded as the one-pixel key's own;
// minimum, maximum and clamps pick the same value (no lane is ever NaN), and
// nothing is fused into a multiply-add.

ZZ_AVX2 __m256 join(__m256d low, __m256d high) {
  return _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
}

// i / 255 as the one-pixel key's table holds it (a float division), made
// without a division: i times 1/255 in double precision is off i / 255 by
// far less than i / 255 lies from any point where rounding to float turns.
ZZ_AVX2 __m256 unit(__m256i bytes) {
  const __m256d inverse = _mm256_set1_pd(1.0 / 255.0);
  return join(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(bytes)), inverse),
              _mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(bytes, 1)), inverse));
}

ZZ_AVX2 __m256 weighted(const float (&w)[3], __m256 r, __m256 g, __m256 b) {
  return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(w[0]), r), _mm256_mul_ps(_mm256_set1_ps(w[1]), g)),
                       _mm256_mul_ps(_mm256_set1_ps(w[2]), b));
}

ZZ_AVX2 __m256 smoothstep(float e0, float e1, __m256 x) {
  const __m256 t = _mm256_min_ps(
      _mm256_max_ps(_mm256_div_ps(_mm256_sub_ps(x, _mm256_set1_ps(e0)), _mm256_set1_ps(e1 - e0)), _mm256_setzero_ps()),
      _mm256_set1_ps(1.0f));
  return _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), t)));
}

// smoothstep(e0, e1, hypot(x, y)), the hypot's squares summed in double
// precision as the one-pixel key does. A sum at most e0 squared gives a
// hypot at most e0 (the square root is exactly rounded and e0 squared is
// exact in a double), so 0; at least e1 squared gives 1. The square roots
// are taken only when some lane lies between.
ZZ_AVX2 __m256 smooth_hypot(float e0, float e1, __m256 x, __m256 y) {
  const __m256d xl = _mm256_cvtps_pd(_mm256_castps256_ps128(x)), xh = _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1));
  const __m256d yl = _mm256_cvtps_pd(_mm256_castps256_ps128(y)), yh = _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1));
  const __m256d sl = _mm256_add_pd(_mm256_mul_pd(xl, xl), _mm256_mul_pd(yl, yl));
  const __m256d sh = _mm256_add_pd(_mm256_mul_pd(xh, xh), _mm256_mul_pd(yh, yh));
  const __m256d low = _mm256_set1_pd(double{e0} * e0), high = _mm256_set1_pd(double{e1} * e1);
  auto between = [&](__m256d s) __attribute__((target("avx2"))) {
    return _mm256_and_pd(_mm256_cmp_pd(s, low, _CMP_GT_OQ), _mm256_cmp_pd(s, high, _CMP_LT_OQ));
  };
  if (_mm256_movemask_pd(_mm256_or_pd(between(sl), between(sh))) == 0) {
    const __m256d one = _mm256_set1_pd(1.0);
    return join(_mm256_and_pd(_mm256_cmp_pd(sl, high, _CMP_GE_OQ), one),
                _mm256_and_pd(_mm256_cmp_pd(sh, high, _CMP_GE_OQ), one));
  }
  return smoothstep(e0, e1, join(_mm256_sqrt_pd(sl), _mm256_sqrt_pd(sh)));
}

// smoothstep(e0, e1, x), the division left out when no lane lies between
// the edges: at or below e0 it gives 0, at or above e1 1.
ZZ_AVX2 __m256 smoothstep_or_edge(float e0, float e1, __m256 x) {
  const __m256 low = _mm256_set1_ps(e0), high = _mm256_set1_ps(e1);
  const __m256 between = _mm256_and_ps(_mm256_cmp_ps(x, low, _CMP_GT_OQ), _mm256_cmp_ps(x, high, _CMP_LT_OQ));
  if (_mm256_movemask_ps(between) == 0) return _mm256_and_ps(_mm256_cmp_ps(x, high, _CMP_GE_OQ), _mm256_set1_ps(1.0f));
  return smoothstep(e0, e1, x);
}

// A float 0..1 as a byte on int lanes: times 255, halves away from zero,
// clamped. Adding the half in float is exact for every value that is not
// clamped (0.5 to 254.5 keep whole multiples of their step), so its floor is
// the one-pixel key's.
ZZ_AVX2 __m256i to_byte(__m256 v) {
  const __m256 scaled = _mm256_mul_ps(v, _mm256_set1_ps(255.0f));
  const __m256i whole = _mm256_cvtps_epi32(_mm256_floor_ps(_mm256_add_ps(scaled, _mm256_set1_ps(0.5f))));
  return _mm256_min_epi32(_mm256_max_epi32(whole, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

struct KeyedLanes {
  __m256i green, alpha;
};

ZZ_AVX2 KeyedLanes key_lanes(const GreenKey::Numbers& k, __m256i rb, __m256i gb, __m256i bb) {
  const __m256 r = unit(rb), g = unit(gb), b = unit(bb);
  const __m256 cb = weighted(kCbWeights, r, g, b), cr = weighted(kCrWeights, r, g, b);
  const __m256 far =
      smooth_hypot(k.t0, k.t1, _mm256_sub_ps(cb, _mm256_set1_ps(k.cbk)), _mm256_sub_ps(cr, _mm256_set1_ps(k.crk)));
  const __m256 most = _mm256_max_ps(r, b);
  const __m256 p = _mm256_mul_ps(smooth_hypot(k.chroma_low, k.chroma_high, cb, cr),
                                 smoothstep_or_edge(k.lead_low, k.lead_high, _mm256_sub_ps(g, most)));
  const __m256 alpha = _mm256_max_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), p), far);
  const __m256 spill = _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(_mm256_min_ps(most, g), g), p), _mm256_set1_ps(k.glow));
  return {to_byte(_mm256_add_ps(g, spill)), to_byte(alpha)};
}

// Eight int lanes 0..255 as eight bytes: each lane's low byte to the front
// of its half, then the two halves' fronts side by side.
ZZ_AVX2 void store_bytes(std::uint8_t* out, __m256i lanes) {
  const __m256i fronts = _mm256_shuffle_epi8(
      lanes, _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                              0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const __m256i joined = _mm256_permutevar8x32_epi32(fronts, _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(joined));
}

#undef ZZ_AVX2

// `KeyMemo::mark` on eight lanes.
__attribute__((target("avx2"))) __m256i marks(__m256i m) {
  constexpr std::uint32_t kRest = 24 - KeyMemo::kPlaceBits;
  return _mm256_or_si256(_mm256_and_si256(m, _mm256_set1_epi32((1 << kRest) - 1)), _mm256_set1_epi32(1 << kRest));
}

// The memo words of the mixed colours `m` whose lanes are set in `missing`,
// keyed now, put in their places; all eight words returned, the others as read.
__attribute__((target("avx2"))) __m256i fill_in(const GreenKey& key, std::uint32_t* words, __m256i m, __m256i word,
                                                __m256i missing, __m256i r, __m256i g, __m256i b) {
  const KeyedLanes keyed = key_lanes(key.numbers(), r, g, b);
  const __m256i mark = marks(m);
  const __m256i made = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(mark, 16), _mm256_slli_epi32(keyed.green, 8)),
                                       keyed.alpha);
  const __m256i merged = _mm256_blendv_epi8(word, made, missing);
  alignas(32) std::uint32_t places[8], lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(places), _mm256_srli_epi32(m, 24 - KeyMemo::kPlaceBits));
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), merged);
  for (unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(missing))); bits; bits &= bits - 1) {
    const int lane = __builtin_ctz(bits);
    words[places[lane]] = lanes[lane];
  }
  return merged;
}

// The lanes of `keyed` whose colours are deep inside the key (see GreenKey::Deep),
// eight at once: the measures multiply, then add, where the sixteen-lane form
// fuses them, a difference far inside the bounds' thousandth.
__attribute__((target("avx2"))) __m256i deep_inside(const GreenKey::Deep& k, __m256i keyed, __m256i r, __m256i g,
                                                    __m256i b, __m256i most) {
  const __m256 rf = _mm256_cvtepi32_ps(r), gf = _mm256_cvtepi32_ps(g), bf = _mm256_cvtepi32_ps(b);
  auto weighted = [&](const float (&w)[3]) __attribute__((target("avx2"))) {
    return _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(w[0]), rf),
                         _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(w[1]), gf), _mm256_mul_ps(_mm256_set1_ps(w[2]), bf)));
  };
  const __m256 cb = weighted(kCbWeights), cr = weighted(kCrWeights);
  const __m256 chroma = _mm256_add_ps(_mm256_mul_ps(cb, cb), _mm256_mul_ps(cr, cr));
  const __m256 dcb = _mm256_sub_ps(cb, _mm256_set1_ps(k.cbk)), dcr = _mm256_sub_ps(cr, _mm256_set1_ps(k.crk));
  const __m256 distance = _mm256_add_ps(_mm256_mul_ps(dcb, dcb), _mm256_mul_ps(dcr, dcr));
  const __m256i leads = _mm256_cmpgt_epi32(_mm256_sub_epi32(g, most), _mm256_set1_epi32(k.lead - 1));
  const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(chroma, _mm256_set1_ps(k.chroma_squared), _CMP_GE_OQ),
                                      _mm256_cmp_ps(distance, _mm256_set1_ps(k.distance_squared), _CMP_LE_OQ));
  return _mm256_and_si256(_mm256_and_si256(keyed, leads), _mm256_castps_si256(inside));
}

// The lanes of `keyed` whose colours are deep inside the key (see GreenKey::Deep).
__attribute__((target("avx512f"))) __mmask16 deep_inside(const GreenKey::Deep& k, __mmask16 keyed, __m512i r,
                                                         __m512i g, __m512i b, __m512i most) {
  const __m512 rf = _mm512_cvtepi32_ps(r), gf = _mm512_cvtepi32_ps(g), bf = _mm512_cvtepi32_ps(b);
  auto weighted = [&](const float (&w)[3]) __attribute__((target("avx512f"))) {
    return _mm512_fmadd_ps(_mm512_set1_ps(w[0]), rf,
                           _mm512_fmadd_ps(_mm512_set1_ps(w[1]), gf, _mm512_mul_ps(_mm512_set1_ps(w[2]), bf)));
  };
  const __m512 cb = weighted(kCbWeights), cr = weighted(kCrWeights);
  const __m512 chroma = _mm512_fmadd_ps(cb, cb, _mm512_mul_ps(cr, cr));
  const __m512 dcb = _mm512_sub_ps(cb, _mm512_set1_ps(k.cbk)), dcr = _mm512_sub_ps(cr, _mm512_set1_ps(k.crk));
  const __m512 distance = _mm512_fmadd_ps(dcb, dcb, _mm512_mul_ps(dcr, dcr));
  __mmask16 deep = _mm512_mask_cmpge_epi32_mask(keyed, _mm512_sub_epi32(g, most), _mm512_set1_epi32(k.lead));
  deep = _mm512_mask_cmp_ps_mask(deep, chroma, _mm512_set1_ps(k.chroma_squared), _CMP_GE_OQ);
  return _mm512_mask_cmp_ps_mask(deep, distance, _mm512_set1_ps(k.distance_squared), _CMP_LE_OQ);
}

}  // namespace

// Sixteen colours at once: the memo words gathered for the keyed lanes, the
// colours the memo lacks keyed by the eight-lane maths, half by half. Two
// colours of the last block read from the memo are kept with their words
// (a colour's key never changes): a block whose keyed colours are all among
// them, as in flat parts of a picture or a clip of few colours, takes their
// words without reading the memo (and one all of them, before anything else
// is worked out of its bytes). Of the other keyed lanes, those deep
// inside the key (a green wall's noise) are decided in bulk, without the memo.
__attribute__((target("avx512f"))) std::size_t key_row_avx512(KeyMemo& memo, std::uint32_t* pixels,
                                                              std::uint8_t* alpha, std::size_t n) {
  const GreenKey& key = memo.key_;
  std::uint32_t* words = memo.words_.get();
  const __m512i threshold = _mm512_set1_epi32(key.byte_threshold()), byte = _mm512_set1_epi32(0xFF);
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u)), colours = _mm512_set1_epi32(0xFFFFFF);
  const __m512i not_green = _mm512_set1_epi32(static_cast<int>(0xFFFF00FFu)), green_byte = _mm512_set1_epi32(0xFF00);
  const __m512i mix = _mm512_set1_epi32(KeyMemo::kMix), ones = _mm512_set1_epi32(-1);
  constexpr std::uint32_t kRest = 24 - KeyMemo::kPlaceBits;
  const __m512i rest = _mm512_set1_epi32((1 << kRest) - 1), mark_bit = _mm512_set1_epi32(1 << kRest);
  const __m128i opaque_alpha = _mm_set1_epi8(-1);
  const bool deep_on = key.deep().on;
  // No colour of 24 bits is all ones.
  __m512i colour_a = ones, colour_b = ones, word_a = _mm512_setzero_si512(), word_b = word_a;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i px = _mm512_loadu_si512(pixels + i);
    const __m512i colour = _mm512_and_si512(px, colours);
    const __mmask16 as_a = _mm512_cmpeq_epi32_mask(colour, colour_a), as_b = _mm512_cmpeq_epi32_mask(colour, colour_b);
    if ((as_a | as_b) == 0xFFFF) {  // all sixteen of the two kept colours, both keyed ones
      const __m512i word = _mm512_mask_blend_epi32(as_b, word_a, word_b);
      const __m512i keyed_px = _mm512_or_si512(_mm512_and_si512(px, not_green), _mm512_and_si512(word, green_byte));
      _mm512_storeu_si512(pixels + i, _mm512_or_si512(keyed_px, opaque));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i), _mm512_cvtepi32_epi8(_mm512_and_si512(word, byte)));
      continue;
    }
    const __m512i b = _mm512_and_si512(px, byte), g = _mm512_and_si512(_mm512_srli_epi32(px, 8), byte),
                  r = _mm512_and_si512(_mm512_srli_epi32(px, 16), byte);
    const __m512i most = _mm512_max_epi32(r, b);
    const __mmask16 keyed = _mm512_cmpgt_epi32_mask(_mm512_sub_epi32(g, most), threshold);
    if (keyed == 0) {
      _mm512_storeu_si512(pixels + i, _mm512_or_si512(px, opaque));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i), opaque_alpha);
      continue;
    }
    __m512i word;
    if ((keyed & ~(as_a | as_b)) == 0) {
      word = _mm512_mask_blend_epi32(as_b, word_a, word_b);
    } else if (const __mmask16 deep = deep_on ? deep_inside(key.deep(), keyed & ~(as_a | as_b), r, g, b, most) : 0;
               (keyed & ~(as_a | as_b | deep)) == 0) {
      // Deep inside the key: keyed out, the green the larger of red and blue (as a memo word).
      word = _mm512_mask_blend_epi32(deep, _mm512_mask_blend_epi32(as_b, word_a, word_b), _mm512_slli_epi32(most, 8));
    } else {
      // The memo for the rest; the lanes deep inside take their word after it.
      const __mmask16 looked_up = keyed & ~deep;
      const __m512i m = _mm512_and_si512(_mm512_mullo_epi32(px, mix), colours);
      word = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), looked_up, _mm512_srli_epi32(m, kRest), words, 4);
      const __m512i mark = _mm512_or_si512(_mm512_and_si512(m, rest), mark_bit);
      const __mmask16 missing = looked_up & _mm512_cmpneq_epi32_mask(_mm512_srli_epi32(word, 16), mark);
      if (missing) {
        const __m512i lanes = _mm512_maskz_mov_epi32(missing, ones);
        const __m256i first = fill_in(key, words, _mm512_castsi512_si256(m), _mm512_castsi512_si256(word),
                                      _mm512_castsi512_si256(lanes), _mm512_castsi512_si256(r),
                                      _mm512_castsi512_si256(g), _mm512_castsi512_si256(b));
        const __m256i second = fill_in(key, words, _mm512_extracti64x4_epi64(m, 1),
                                       _mm512_extracti64x4_epi64(word, 1), _mm512_extracti64x4_epi64(lanes, 1),
                                       _mm512_extracti64x4_epi64(r, 1), _mm512_extracti64x4_epi64(g, 1),
                                       _mm512_extracti64x4_epi64(b, 1));
        word = _mm512_inserti64x4(_mm512_castsi256_si512(first), second, 1);
      }
      word = _mm512_mask_mov_epi32(word, deep, _mm512_slli_epi32(most, 8));
    }
    if ((keyed & ~(as_a | as_b)) != 0) {
      // The first keyed lane's colour, and the first keyed lane's of another colour if there is one.
      const __m512i lane_a = _mm512_set1_epi32(__builtin_ctz(keyed));
      colour_a = _mm512_permutexvar_epi32(lane_a, colour), word_a = _mm512_permutexvar_epi32(lane_a, word);
      if (const __mmask16 other = keyed & _mm512_cmpneq_epi32_mask(colour, colour_a)) {
        const __m512i lane_b = _mm512_set1_epi32(__builtin_ctz(other));
        colour_b = _mm512_permutexvar_epi32(lane_b, colour), word_b = _mm512_permutexvar_epi32(lane_b, word);
      }
    }
    const __m512i keyed_px = _mm512_or_si512(_mm512_and_si512(px, not_green), _mm512_and_si512(word, green_byte));
    _mm512_storeu_si512(pixels + i, _mm512_or_si512(_mm512_mask_blend_epi32(keyed, px, keyed_px), opaque));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i),
                     _mm512_cvtepi32_epi8(_mm512_mask_blend_epi32(keyed, byte, _mm512_and_si512(word, byte))));
  }
  return i;
}

// Eight colours at once, as the sixteen-lane form: two colours of the last
// block kept with their words, the lanes deep inside the key decided in
// bulk, and the memo read only for the rest, one word at a time (cheaper
// than a lane gather).
__attribute__((target("avx2"))) std::size_t key_row_avx2(KeyMemo& memo, std::uint32_t* pixels, std::uint8_t* alpha,
                                                        std::size_t n) {
  const GreenKey& key = memo.key_;
  std::uint32_t* words = memo.words_.get();
  const __m256i threshold = _mm256_set1_epi32(key.byte_threshold()), byte = _mm256_set1_epi32(0xFF);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), colours = _mm256_set1_epi32(0xFFFFFF);
  const __m256i not_green = _mm256_set1_epi32(static_cast<int>(0xFFFF00FFu)), green_byte = _mm256_set1_epi32(0xFF00);
  const __m256i mix = _mm256_set1_epi32(KeyMemo::kMix), ones = _mm256_set1_epi32(-1);
  constexpr std::uint64_t kOpaqueAlpha = ~std::uint64_t{0};
  const bool deep_on = key.deep().on;
  // No colour of 24 bits is all ones.
  __m256i colour_a = ones, colour_b = ones, word_a = _mm256_setzero_si256(), word_b = word_a;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i* at = reinterpret_cast<__m256i*>(pixels + i);
    const __m256i px = _mm256_loadu_si256(at);
    const __m256i colour = _mm256_and_si256(px, colours);
    const __m256i as_b = _mm256_cmpeq_epi32(colour, colour_b);
    const __m256i as_kept = _mm256_or_si256(_mm256_cmpeq_epi32(colour, colour_a), as_b);
    const __m256i kept_word = _mm256_blendv_epi8(word_a, word_b, as_b);
    if (_mm256_testc_si256(as_kept, ones)) {  // all eight of the two kept colours, both keyed ones
      const __m256i keyed_px = _mm256_or_si256(_mm256_and_si256(px, not_green), _mm256_and_si256(kept_word, green_byte));
      _mm256_storeu_si256(at, _mm256_or_si256(keyed_px, opaque));
      store_bytes(alpha + i, _mm256_and_si256(kept_word, byte));
      continue;
    }
    const __m256i b = _mm256_and_si256(px, byte), g = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte),
                  r = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte);
    const __m256i most = _mm256_max_epi32(r, b);
    // Only colours whose green leads red and blue by more than the threshold are keyed at all.
    const __m256i keyed = _mm256_cmpgt_epi32(_mm256_sub_epi32(g, most), threshold);
    if (_mm256_testz_si256(keyed, keyed)) {
      _mm256_storeu_si256(at, _mm256_or_si256(px, opaque));
      __builtin_memcpy(alpha + i, &kOpaqueAlpha, 8);
      continue;
    }
    const __m256i fresh = _mm256_andnot_si256(as_kept, keyed);  // keyed lanes of neither kept colour
    __m256i word = kept_word;
    if (!_mm256_testz_si256(fresh, fresh)) {
      const __m256i deep = deep_on ? deep_inside(key.deep(), fresh, r, g, b, most) : _mm256_setzero_si256();
      if (!_mm256_testc_si256(deep, fresh)) {
        // The memo for the rest; the lanes deep inside take their word after it.
        const __m256i looked_up = _mm256_andnot_si256(deep, keyed);
        // The low 24 bits of a product need only the low 24 bits of the colour's word: the alpha byte drops out.
        const __m256i m = _mm256_and_si256(_mm256_mullo_epi32(px, mix), colours);
        alignas(32) std::uint32_t places[8], read[8] = {};
        _mm256_store_si256(reinterpret_cast<__m256i*>(places), _mm256_srli_epi32(m, 24 - KeyMemo::kPlaceBits));
        for (unsigned bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(looked_up))); bits;
             bits &= bits - 1) {
          const int lane = __builtin_ctz(bits);
          read[lane] = words[places[lane]];
        }
        word = _mm256_load_si256(reinterpret_cast<const __m256i*>(read));
        const __m256i missing = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(word, 16), marks(m)), looked_up);
        if (!_mm256_testz_si256(missing, missing)) word = fill_in(key, words, m, word, missing, r, g, b);
      }
      // Deep inside the key: keyed out, the green the larger of red and blue (as a memo word).
      word = _mm256_blendv_epi8(word, _mm256_slli_epi32(most, 8), deep);
      // The first keyed lane's colour, and the first keyed lane's of another colour if there is one.
      const unsigned keyed_bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(keyed)));
      const __m256i lane_a = _mm256_set1_epi32(__builtin_ctz(keyed_bits));
      colour_a = _mm256_permutevar8x32_epi32(colour, lane_a), word_a = _mm256_permutevar8x32_epi32(word, lane_a);
      const __m256i other = _mm256_andnot_si256(_mm256_cmpeq_epi32(colour, colour_a), keyed);
      if (const unsigned other_bits = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(other)))) {
        const __m256i lane_b = _mm256_set1_epi32(__builtin_ctz(other_bits));
        colour_b = _mm256_permutevar8x32_epi32(colour, lane_b), word_b = _mm256_permutevar8x32_epi32(word, lane_b);
      }
    }
    // The word holds the keyed green where the pixel holds its green.
    const __m256i keyed_px = _mm256_or_si256(_mm256_and_si256(px, not_green), _mm256_and_si256(word, green_byte));
    _mm256_storeu_si256(at, _mm256_or_si256(_mm256_blendv_epi8(px, keyed_px, keyed), opaque));
    store_bytes(alpha + i, _mm256_blendv_epi8(byte, _mm256_and_si256(word, byte), keyed));
  }
  return i;
}

}  // namespace player::frame
