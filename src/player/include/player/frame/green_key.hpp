#pragma once
// The processor's green key: the camera key of a `look::Green`, and the
// default key used for clips, previews and key faces.
#include <cstdint>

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
    const int lead = int{g} - (r > b ? r : b);
    if (lead <= threshold_) return {g, 255};
    return key_slow(r, g, b);
  }

 private:
  Keyed key_slow(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;

  float cbk_, crk_;
  float chroma_low_, chroma_high_;
  float lead_low_, lead_high_;
  float t0_, t1_;
  float glow_;
  std::uint8_t threshold_;
};

// The default key: standard key colour, strength 0, softness 0, glow 100.
const GreenKey& default_key();

inline Keyed key_pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return default_key().apply(r, g, b); }

// A float colour value 0..1 as a byte: times 255, halves away from zero, clamped.
std::uint8_t to_byte(float v);

}  // namespace player::frame
