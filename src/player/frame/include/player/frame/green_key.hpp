#pragma once
// The processor's green key: the camera key of a `look::Green`, and the
// default key used for clips, previews and key faces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "player/look/look.hpp"

namespace player::frame {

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

 private:
  float cbk_, crk_;
  float chroma_low_, chroma_high_;
  float lead_low_, lead_high_;
  float t0_, t1_;
  float glow_;
  std::uint8_t threshold_;
};

// Remembers the keyed result of recently seen colours, so that a green screen
// (a small cloud of colours) takes the floating-point path once per colour.
// Each colour has a set of two places, so that two colours of one picture
// that hash alike do not keep pushing each other out. Belongs to one key and
// one thread.
class KeyMemo {
 public:
  explicit KeyMemo(const GreenKey& key) : key_(key), sets_(std::make_unique<Set[]>(kSets)) {}

  const GreenKey& key() const { return key_; }

  Keyed apply(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (int{g} - (r > b ? r : b) <= key_.byte_threshold()) return {g, 255};
    return remembered(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
  }

  // Keys `n` BGRA words in place: each keeps its blue and red, takes the keyed
  // green and an alpha byte of 255; alpha[i] is its key alpha. Colours that
  // cannot be keyed are sorted out on vector lanes first, so only the rest
  // reach the memo.
  void apply(std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n);

 private:
  static constexpr unsigned kBits = 15;
  static constexpr std::size_t kSets = std::size_t{1} << kBits;
  struct Slot {
    std::uint32_t tag = 0;  // colour + 1; 0 is empty
    Keyed keyed{};
  };
  struct Set {
    Slot newer, older;
  };

  // The key of a colour red << 16 | green << 8 | blue past the fast test.
  Keyed remembered(std::uint32_t colour) {
    const std::uint32_t tag = colour + 1;
    Set& set = sets_[(tag * 2654435761u) >> (32 - kBits)];
    if (set.newer.tag == tag) return set.newer.keyed;
    if (set.older.tag != tag) {
      set.older.tag = tag;
      set.older.keyed = key_.key_slow(static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                      static_cast<std::uint8_t>(colour));
    }
    std::swap(set.newer, set.older);
    return set.newer.keyed;
  }

  GreenKey key_;
  std::unique_ptr<Set[]> sets_;
};

// The default key: standard key colour, strength 0, softness 0, glow 100.
const GreenKey& default_key();
// The default key with the calling thread's own memo.
KeyMemo& default_key_memo();

inline Keyed key_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return default_key().apply(r, g, b); }

// A float colour value 0..1 as a byte: times 255, halves away from zero, clamped.
std::uint8_t to_byte(float v);

}  // namespace player::frame
