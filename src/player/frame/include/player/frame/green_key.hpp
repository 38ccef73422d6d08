#pragma once
// The processor's green key: the camera key of a `look::Green`, and the
// default key used for clips, previews and key faces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "player/look/look.hpp"

namespace player::frame {

// Which form of the row code runs: the vector one only where the processor
// has AVX2, and with it the colour grade's table read by AVX-512 byte
// permutes where it has those too. All give the same bytes.
enum class RowBuild : std::uint8_t { Portable, Avx2, Avx512 };
// This processor's form.
RowBuild row_build();

struct Keyed {
  std::uint8_t green;
  std::uint8_t alpha;
};

// The key numbers made once from a `Green`, applied per pixel.
class GreenKey {
 public:
  explicit GreenKey(const look::Green& green);

  // Only pixels whose green exceeds the larger of red and blue by more than
  // this take the floating-point path.
  std::uint8_t byte_threshold() const { return threshold_; }

  Keyed apply(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    if (int{g} - (r > b ? r : b) <= threshold_) return {g, 255};
    return key_slow(r, g, b);
  }
  Keyed key_slow(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

  // The key's numbers, also read by its vector form.
  struct Numbers {
    float cbk, crk;  // the key colour's Cb and Cr
    float chroma_low, chroma_high;
    float lead_low, lead_high;
    float t0, t1;
    float glow;
  };
  const Numbers& numbers() const { return n_; }

  // Colours deep inside the key: keyed wholly out (alpha 0), and with the
  // whole spill taken (glow 100) their green becomes the larger of red and
  // blue. A colour is deep inside when, measured in bytes (Cb and Cr of the
  // bytes, 255 times the key's), its chroma reaches `chroma_squared`, its
  // distance from the key colour stays within `distance_squared` and its
  // green leads red and blue by at least `lead`: each bound a thousandth
  // inside the key's own edge, far more than the rounding of either
  // measure, so every such colour is one the full key keys so.
  struct Deep {
    bool on = false;  // only with the whole spill taken
    float cbk, crk;
    float chroma_squared, distance_squared;
    int lead;
  };
  const Deep& deep() const { return deep_; }

 private:
  Numbers n_;
  Deep deep_;
  std::uint8_t threshold_;
};

class KeyMemo;
// The AVX2 form of `KeyMemo::apply` on the first `n` rounded down to eight
// pixels; returns how many it keyed. Only where the processor has AVX2.
std::size_t key_row_avx2(KeyMemo& memo, std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n);
// The same sixteen at a time, rounded down to sixteen; only where it has AVX-512.
std::size_t key_row_avx512(KeyMemo& memo, std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n);

// Remembers the keyed result of recently seen colours, so that a green screen
// (a small cloud of colours) takes the floating-point path once per colour.
// Belongs to one key and one thread.
//
// A colour's place is the top bits of its 24 bits times an odd number (a
// one-to-one mixing, so that near colours spread), and the word there holds
// a mark, the mixing's remaining bits, then the keyed green and alpha: one
// word per place, so that eight places are read at once on vector lanes.
class KeyMemo {
 public:
  explicit KeyMemo(const GreenKey& key) : key_(key), words_(std::make_unique<std::uint32_t[]>(kPlaces)) {}

  const GreenKey& key() const { return key_; }

  Keyed apply(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (int{g} - (r > b ? r : b) <= key_.byte_threshold()) return {g, 255};
    return remembered(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
  }

  // Keys `n` BGRA words in place: each keeps its blue and red, takes the keyed
  // green and an alpha byte of 255; alpha[i] is its key alpha. Colours that
  // cannot be keyed are sorted out first, so only the rest reach the memo;
  // the AVX2 form reads the memo and keys the colours it lacks eight at once.
  void apply(std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n, RowBuild build = row_build());

  static constexpr unsigned kPlaceBits = 16;
  static constexpr std::uint32_t kMix = 0x9E3779;  // odd: a one-to-one mixing of 24 bits
  static std::uint32_t mixed(std::uint32_t colour) { return (colour * kMix) & 0xFFFFFFu; }
  // The high half of the word that holds the mixed colour `m`: a set bit
  // above the mixing's bits below the place.
  static std::uint32_t mark(std::uint32_t m) {
    constexpr std::uint32_t kRest = 24 - kPlaceBits;
    return 1u << kRest | (m & ((1u << kRest) - 1));
  }
  // The word that marks the mixed colour `m` at its place, with its key.
  static std::uint32_t word(std::uint32_t m, Keyed keyed) {
    return mark(m) << 16 | std::uint32_t{keyed.green} << 8 | keyed.alpha;
  }

 private:
  friend std::size_t key_row_avx2(KeyMemo& memo, std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n);
  friend std::size_t key_row_avx512(KeyMemo& memo, std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n);
  void apply_portable(std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n);

  static constexpr std::size_t kPlaces = std::size_t{1} << kPlaceBits;

  // The key of a colour red << 16 | green << 8 | blue past the fast test.
  Keyed remembered(std::uint32_t colour) {
    const std::uint32_t m = mixed(colour);
    std::uint32_t& at = words_[m >> (24 - kPlaceBits)];
    if (at >> 16 != mark(m))
      at = word(m, key_.key_slow(static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                 static_cast<std::uint8_t>(colour)));
    return {static_cast<std::uint8_t>(at >> 8), static_cast<std::uint8_t>(at)};
  }

  GreenKey key_;
  std::unique_ptr<std::uint32_t[]> words_;
};

// The default key: standard key colour, strength 0, softness 0, glow 100.
const GreenKey& default_key();
// The default key with the calling thread's own memo.
KeyMemo& default_key_memo();

inline Keyed key_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return default_key().apply(r, g, b); }

// A float colour value 0..1 as a byte: times 255, halves away from zero, clamped.
std::uint8_t to_byte(float v);

}  // namespace player::frame
