/*
 * Remembers the keyed pixels of a frame that is drawn repeatedly, so that later draws skip the
 * keying. begin decides whether the frame is the one held, keep stores rows as they are keyed, and
 * row hands them back for put_back_key to split into pixels and alpha. Storage starts only at the
 * second begin for the same frame, so frames shown once cost no room.
 */
#include "player/frame/kept_keys.hpp"

#include <immintrin.h>

namespace player::frame {

// The first begin only notes the frame, the second clears the flags so that keep can fill rows,
// and from the third on row can find them. Clip 0 is never held.
void KeptKeys::begin(std::uint64_t clip, const vcam_core::DecodedFrame& frame, std::size_t distinct) {
  if (clip == 0) return forget();
  const Identity now{clip, frame.data.data(), frame.data.size(), frame.width, frame.height, frame.pts, distinct};
  if (held_ != now) {
    held_ = now;
    again_ = false;
  } else if (!again_) {  // the second time: from now on rows are kept (the room stays from frame to frame)
    again_ = true;
    // Zeroed flags hide whatever words an earlier frame left in keys_, which resize does not
    // clear.
    kept_.assign(frame.height, 0);
    keys_.resize(std::size_t{frame.height} * distinct);
  }
}

// Rows lie end to end, `distinct` words each: with 640 columns, row 3 starts at word 1920. The
// pointer holds until begin or forget changes the storage.
const std::uint32_t* KeptKeys::row(std::uint32_t y) const {
  if (!again_ || y >= kept_.size() || !kept_[y]) return nullptr;
  return keys_.data() + std::size_t{y} * held_->distinct;
}

bool KeptKeys::prefetch(std::uint32_t y) const {
  const std::uint32_t* keys = row(y);
  if (!keys) return false;
  // Sixteen 4-byte words fill one 64-byte cache line.
  for (std::size_t k = 0; k < held_->distinct; k += 16) __builtin_prefetch(keys + k);
  return true;
}

// A row that does not fit the held frame is dropped silently; it is simply keyed again next time.
void KeptKeys::keep(std::uint32_t y, std::span<const std::uint32_t> pixels, std::span<const std::uint8_t> alpha) {
  if (!again_ || y >= kept_.size() || pixels.size() != held_->distinct || alpha.size() != held_->distinct) return;
  std::uint32_t* keys = keys_.data() + std::size_t{y} * held_->distinct;
  for (std::size_t i = 0; i < pixels.size(); ++i) keys[i] = kept_key(pixels[i], alpha[i]);
  kept_[y] = 1;
}

void KeptKeys::forget() {
  held_.reset();
  again_ = false;
  kept_ = {};
  keys_ = {};
}

namespace {

// Sixteen kept pixels at a time; gives how many it did.
__attribute__((target("avx512f,avx512bw"))) std::size_t put_back_avx512(std::uint32_t* pixels, std::uint8_t* alpha,
                                                                        const std::uint32_t* kept, std::size_t n) {
  const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i k = _mm512_loadu_si512(kept + i);
    _mm512_storeu_si512(pixels + i, _mm512_or_si512(k, opaque));
    // After the shift each lane is at most 255, so narrowing to bytes loses nothing.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(alpha + i), _mm512_cvtepi32_epi8(_mm512_srli_epi32(k, 24)));
  }
  return i;
}

// Eight at a time; gives how many it did.
__attribute__((target("avx2"))) std::size_t put_back_avx2(std::uint32_t* pixels, std::uint8_t* alpha,
                                                          const std::uint32_t* kept, std::size_t n) {
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), _mm256_or_si256(k, opaque));
    const __m256i a = _mm256_srli_epi32(k, 24);
    // The halves are split first because a 256-bit pack works within each 128-bit lane and would
    // leave the alphas out of order.
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(alpha + i), _mm_packus_epi16(words, words));
  }
  return i;
}

}  // namespace

// Splits each word: 0x80112233 becomes pixel 0xFF112233 and alpha 128. The widest build goes first
// and the rest fall through, so 45 pixels under Avx512 go as 32, then 8, then 5 one by one.
void put_back_key(std::uint32_t* pixels, std::uint8_t* alpha, const std::uint32_t* kept, std::size_t n,
                  RowBuild build) {
  std::size_t i = build == RowBuild::Avx512 ? put_back_avx512(pixels, alpha, kept, n) : 0;
  if (build != RowBuild::Portable) i += put_back_avx2(pixels + i, alpha + i, kept + i, n - i);
  for (; i < n; ++i) {
    pixels[i] = kept[i] | 0xFF000000u;
    alpha[i] = static_cast<std::uint8_t>(kept[i] >> 24);
  }
}

}  // namespace player::frame
