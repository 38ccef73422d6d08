#pragma once
// The processor's green key: the camera key of a `look::Green`, and the
// default key used for clips, previews and key faces.
#include <cstdint>
#include <memory>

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
// Belongs to one key and one thread.
class KeyMemo {
 public:
  explicit KeyMemo(const GreenKey& key) : key_(key), slots_(std::make_unique<Slot[]>(kSlots)) {}

  const GreenKey& key() const { return key_; }

  Keyed apply(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (int{g} - (r > b ? r : b) <= key_.byte_threshold()) return {g, 255};
    const std::uint32_t tag = (std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b) + 1;
    if (tag == last_.tag) return last_.keyed;  // neighbouring pixels often repeat
    Slot& slot = slots_[(tag * 2654435761u) >> (32 - kBits)];
    if (slot.tag != tag) {
      slot.tag = tag;
      slot.keyed = key_.key_slow(r, g, b);
    }
    last_ = slot;
    return slot.keyed;
  }

 private:
  static constexpr unsigned kBits = 16;
  static constexpr std::size_t kSlots = std::size_t{1} << kBits;
  struct Slot {
    std::uint32_t tag = 0;  // colour + 1; 0 is empty
    Keyed keyed{};
  };
  GreenKey key_;
  std::unique_ptr<Slot[]> slots_;
  Slot last_;
};

// The default key: standard key colour, strength 0, softness 0, glow 100.
const GreenKey& default_key();
// The default key with the calling thread's own memo.
KeyMemo& default_key_memo();

inline Keyed key_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return default_key().apply(r, g, b); }

// A float colour value 0..1 as a byte: times 255, halves away from zero, clamped.
std::uint8_t to_byte(float v);

}  // namespace player::frame
