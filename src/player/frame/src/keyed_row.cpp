#include "player/frame/keyed_row.hpp"

#include <immintrin.h>

#include "div255_avx2.hpp"
#include "player/frame/kept_keys.hpp"
#include "player/frame/output.hpp"

namespace player::frame {
namespace {

// How a row's pixels go onto the output.
enum class Onto : std::uint8_t {
  Out,    // mixed over what `out` holds with their coverage
  Black,  // mixed over opaque black with their coverage, without reading `out`
  Cover,  // written as they are, made opaque: no key, full opacity
};

// Each output pixel takes its run's pixel and coverage and goes onto `out` byte by byte.
// `under` is what the pixels go over (Out only; it may be `out` itself).
template <Onto How>
void draw_pixels(std::uint8_t* out, const std::uint8_t* under, const std::uint32_t* runs, std::size_t n,
                 const std::uint32_t* run_px, const std::uint32_t* run_cover) {
  for (std::size_t i = 0; i < n; ++i, out += 4, under += 4) {
    const std::uint32_t s = run_px[runs[i]];
    if constexpr (How == Onto::Cover) {
      store32(out, s | 0xFF000000u);
    } else {
      const std::uint32_t a = run_cover[runs[i]];
      for (int c = 0; c < 4; ++c)
        out[c] = mix((s >> 8 * c) & 0xFF, How == Onto::Black ? (c == 3 ? 255 : 0) : under[c], (a >> 8 * c) & 0xFF);
    }
  }
}

// (s x a + d x (255 - a) + 127) / 255 on 16-bit lanes, exactly as `mix`.
__attribute__((target("avx2"), always_inline)) inline __m256i mix16(__m256i s, __m256i d, __m256i a) {
  const __m256i full = _mm256_set1_epi16(255);
  return div255_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, _mm256_sub_epi16(full, a))));
}

// The same on eight pixels at once. Runs grow by at most one per column, so
// the runs of eight neighbouring columns lie within eight words from the
// first one's: one load and one lane permutation gather them.
template <Onto How>
__attribute__((target("avx2"))) void draw_pixels_avx2(std::uint8_t* out, const std::uint8_t* under,
                                                       const std::uint32_t* runs, std::size_t n,
                                                       const std::uint32_t* run_px, const std::uint32_t* run_cover) {
  const __m256i zero = _mm256_setzero_si256(), ones = _mm256_set1_epi32(-1);
  const __m256i black = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), colours = _mm256_set1_epi32(0x00FFFFFF);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8, out += 32, under += 32) {
    const std::uint32_t first = runs[i];
    const __m256i lanes = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(runs + i)),
                                           _mm256_set1_epi32(static_cast<int>(first)));
    const __m256i s = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run_px + first)), lanes);
    if constexpr (How == Onto::Cover) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(s, black));
      continue;
    }
    const __m256i a = _mm256_permutevar8x32_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run_cover + first)), lanes);
    if (_mm256_testc_si256(a, ones)) {  // all eight cover: the source as it is
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), s);
      continue;
    }
    const __m256i d = How == Onto::Black ? black : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under));
    if (_mm256_testz_si256(a, colours)) {  // none covers (a keyed-out wall): what is there, made opaque
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(d, black));
      continue;
    }
    __m256i lo, hi;
    if constexpr (How == Onto::Black) {
      // Over black d x (255 - a) is 0 in every byte: black's colour bytes
      // are 0 and its alpha byte meets a coverage alpha byte of 255.
      lo = div255_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(a, zero)));
      hi = div255_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(a, zero)));
    } else {
      lo = mix16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi8(a, zero));
      hi = mix16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi8(a, zero));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_packus_epi16(lo, hi));
  }
  draw_pixels<How>(out, under, runs + i, n - i, run_px, run_cover);
}

#define ZZ_AVX512 __attribute__((target("avx512f,avx512bw")))

ZZ_AVX512 inline __m512i div255_epi16x32(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// `draw_pixels_avx2` on sixteen pixels at once, the same integer steps on
// twice the lanes; the runs of sixteen neighbouring columns lie within
// sixteen words. Gives how many pixels it did.
template <Onto How>
ZZ_AVX512 std::size_t draw_pixels_avx512(std::uint8_t* out, const std::uint8_t* under, const std::uint32_t* runs,
                                         std::size_t n, const std::uint32_t* run_px, const std::uint32_t* run_cover) {
  const __m512i zero = _mm512_setzero_si512(), ones = _mm512_set1_epi32(-1), full = _mm512_set1_epi16(255);
  const __m512i black = _mm512_set1_epi32(static_cast<int>(0xFF000000u)), colours = _mm512_set1_epi32(0x00FFFFFF);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16, out += 64, under += 64) {
    const std::uint32_t first = runs[i];
    const __m512i lanes = _mm512_sub_epi32(_mm512_loadu_si512(runs + i), _mm512_set1_epi32(static_cast<int>(first)));
    const __m512i s = _mm512_permutexvar_epi32(lanes, _mm512_loadu_si512(run_px + first));
    if constexpr (How == Onto::Cover) {
      _mm512_storeu_si512(out, _mm512_or_si512(s, black));
      continue;
    }
    const __m512i a = _mm512_permutexvar_epi32(lanes, _mm512_loadu_si512(run_cover + first));
    if (_mm512_cmpneq_epi32_mask(a, ones) == 0) {  // all sixteen cover: the source as it is
      _mm512_storeu_si512(out, s);
      continue;
    }
    const __m512i d = How == Onto::Black ? black : _mm512_loadu_si512(under);
    if (_mm512_test_epi32_mask(a, colours) == 0) {  // none covers: what is there, made opaque
      _mm512_storeu_si512(out, _mm512_or_si512(d, black));
      continue;
    }
    const __m512i s_lo = _mm512_unpacklo_epi8(s, zero), s_hi = _mm512_unpackhi_epi8(s, zero);
    const __m512i a_lo = _mm512_unpacklo_epi8(a, zero), a_hi = _mm512_unpackhi_epi8(a, zero);
    __m512i lo, hi;
    if constexpr (How == Onto::Black) {  // d x (255 - a) is 0 in every byte over black
      lo = div255_epi16x32(_mm512_mullo_epi16(s_lo, a_lo));
      hi = div255_epi16x32(_mm512_mullo_epi16(s_hi, a_hi));
    } else {
      const __m512i d_lo = _mm512_unpacklo_epi8(d, zero), d_hi = _mm512_unpackhi_epi8(d, zero);
      lo = div255_epi16x32(_mm512_add_epi16(_mm512_mullo_epi16(s_lo, a_lo),
                                            _mm512_mullo_epi16(d_lo, _mm512_sub_epi16(full, a_lo))));
      hi = div255_epi16x32(_mm512_add_epi16(_mm512_mullo_epi16(s_hi, a_hi),
                                            _mm512_mullo_epi16(d_hi, _mm512_sub_epi16(full, a_hi))));
    }
    _mm512_storeu_si512(out, _mm512_packus_epi16(lo, hi));
  }
  return i;
}

#undef ZZ_AVX512

// The widest form the build allows, then the narrower ones for the rest.
template <Onto How>
void draw_pixels_as(RowBuild build, std::uint8_t* out, const std::uint8_t* under, const std::uint32_t* runs,
                    std::size_t n, const std::uint32_t* run_px, const std::uint32_t* run_cover) {
  if (build == RowBuild::Portable) return draw_pixels<How>(out, under, runs, n, run_px, run_cover);
  const std::size_t done =
      build == RowBuild::Avx512 ? draw_pixels_avx512<How>(out, under, runs, n, run_px, run_cover) : 0;
  draw_pixels_avx2<How>(out + done * 4, under + done * 4, runs + done, n - done, run_px, run_cover);
}

// Coverage alpha x opacity, as whole-pixel mixing words. (k + 127) / 255 of
// k = alpha x opacity is already 255 above 64,897 (the source replaces) and
// 0 below 128 (the destination stays), so no case is told apart.
void coverage_words(const std::uint8_t* __restrict alpha, std::uint32_t* __restrict cover, std::size_t n,
                    unsigned opacity) {
  for (std::size_t i = 0; i < n; ++i)
    cover[i] = div255(static_cast<std::uint16_t>(alpha[i] * opacity)) * 0x00010101u | 0xFF000000u;
}

// `coverage_words` sixteen at a time: alpha x opacity rounded on 16-bit
// lanes as `div255_epi16` does, each coverage byte then put in the three
// colour bytes of its word by one byte shuffle per eight words. At full
// opacity the coverage is alpha itself. Gives how many it did.
__attribute__((target("avx2"))) std::size_t coverage_words_avx2(const std::uint8_t* alpha, std::uint32_t* cover,
                                                               std::size_t n, unsigned opacity) {
  const __m256i times = _mm256_set1_epi16(static_cast<short>(opacity));
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  // Words 0 to 3 from the low bytes of 16-bit lanes 0 to 3, words 4 to 7 from lanes 4 to 7.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, -1, 2, 2, 2, -1, 4, 4, 4, -1, 6, 6, 6, -1,  //
                                          8, 8, 8, -1, 10, 10, 10, -1, 12, 12, 12, -1, 14, 14, 14, -1);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i a = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i)));
    if (opacity != 255) a = div255_epi16(_mm256_mullo_epi16(a, times));
    const __m256i first = _mm256_broadcastsi128_si256(_mm256_castsi256_si128(a));
    const __m256i second = _mm256_broadcastsi128_si256(_mm256_extracti128_si256(a, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cover + i), _mm256_or_si256(_mm256_shuffle_epi8(first, spread), opaque));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cover + i + 8),
                        _mm256_or_si256(_mm256_shuffle_epi8(second, spread), opaque));
  }
  return i;
}

// `coverage_words` thirty-two at a time: alpha x opacity rounded on 16-bit
// lanes (at most 65,025, and with the 128 added still below 65,536; then
// (t + (t >> 8)) >> 8 is the high half of t x 257), each coverage byte then
// put in the three colour bytes of its word by one byte permute. At full
// opacity (k + 127) / 255 of k = alpha x 255 is alpha itself, so only the
// spreading is left. Gives how many it did.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t coverage_words_avx512(
    const std::uint8_t* alpha, std::uint32_t* cover, std::size_t n, unsigned opacity) {
  const __m512i times = _mm512_set1_epi16(static_cast<short>(opacity)), half = _mm512_set1_epi16(128);
  const __m512i by257 = _mm512_set1_epi16(257), opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  // Word w's low byte is byte 2w: the first sixteen words, then the last sixteen.
  alignas(64) std::uint8_t spread[2][64];
  for (int half_of = 0; half_of < 2; ++half_of)
    for (int b = 0; b < 64; ++b) spread[half_of][b] = static_cast<std::uint8_t>(2 * (16 * half_of + b / 4));
  const __m512i first = _mm512_load_si512(spread[0]), second = _mm512_load_si512(spread[1]);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m512i a = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(alpha + i)));
    if (opacity != 255) a = _mm512_mulhi_epu16(_mm512_add_epi16(_mm512_mullo_epi16(a, times), half), by257);
    _mm512_storeu_si512(cover + i, _mm512_or_si512(_mm512_permutexvar_epi8(first, a), opaque));
    _mm512_storeu_si512(cover + i + 16, _mm512_or_si512(_mm512_permutexvar_epi8(second, a), opaque));
  }
  return i;
}

}  // namespace

KeyedRow::KeyedRow(std::span<const std::uint32_t> runs, std::size_t distinct, std::uint8_t opacity, KeyMemo* key,
                   RowBuild build)
    : runs_(runs.begin(), runs.end()),
      key_(key),
      // Sixteen words of room past the last run for the sixteen-pixel loads.
      run_px_(distinct + 16),
      run_cover_(distinct + 16),
      run_alpha_(distinct),
      opacity_(opacity),
      build_(build) {}

void KeyedRow::key_row() {
  if (key_) {
    key_->apply(run_px_.data(), run_alpha_.data(), run_alpha_.size(), build_);
  } else {
    for (std::size_t u = 0; u < run_alpha_.size(); ++u) run_px_[u] |= 0xFF000000u, run_alpha_[u] = 255;
  }
  make_cover();
}

void KeyedRow::key_row_as(const std::uint32_t* kept) {
  put_back_key(run_px_.data(), run_alpha_.data(), kept, run_alpha_.size(), build_);
  make_cover();
}

void KeyedRow::make_cover() {
  const std::size_t n = run_alpha_.size();
  const std::size_t done = build_ == RowBuild::Avx512 ? coverage_words_avx512(run_alpha_.data(), run_cover_.data(), n, opacity_)
                           : build_ == RowBuild::Avx2 ? coverage_words_avx2(run_alpha_.data(), run_cover_.data(), n, opacity_)
                                                      : 0;
  coverage_words(run_alpha_.data() + done, run_cover_.data() + done, n - done, opacity_);
}

void KeyedRow::draw(std::uint8_t* out) const { draw_over(out, out); }

void KeyedRow::draw_over(std::uint8_t* out, const std::uint8_t* under) const {
  draw_pixels_as<Onto::Out>(build_, out, under, runs_.data(), runs_.size(), run_px_.data(), run_cover_.data());
}

void KeyedRow::draw_over_black(std::uint8_t* out) const {
  draw_pixels_as<Onto::Black>(build_, out, out, runs_.data(), runs_.size(), run_px_.data(), run_cover_.data());
}

void KeyedRow::draw_opaque(std::uint8_t* out) const {
  draw_pixels_as<Onto::Cover>(build_, out, out, runs_.data(), runs_.size(), run_px_.data(), nullptr);
}

}  // namespace player::frame
