#pragma once
// The 64-bit fingerprints the layer caches are keyed by: SipHash-1-3, by
// default with the all-zero key, fed piece by piece in a fixed order.
// Numbers go in as little-endian bytes: floats as their bit patterns, counts
// as 8 bytes, so the same inputs give the same key on every run.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace stage_overlay {

// Fed after a text, so that texts next to each other cannot run together.
inline constexpr std::uint8_t kTextEnd = 0xFF;

class Fingerprint {
 public:
  Fingerprint() : Fingerprint(0, 0) {}
  Fingerprint(std::uint64_t k0, std::uint64_t k1);

  Fingerprint& bytes(std::span<const std::uint8_t> data);
  Fingerprint& text(std::string_view text);
  Fingerprint& u8(std::uint8_t value);
  Fingerprint& u64(std::uint64_t value);
  Fingerprint& count(std::size_t value) { return u64(value); }
  Fingerprint& f32(float value);
  Fingerprint& f64(double value);

  // The hash of everything fed so far; feeding may go on afterwards.
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t word);

  std::array<std::uint64_t, 4> v_;
  std::uint64_t tail_ = 0;  // the bytes that do not yet make a word
  std::uint64_t length_ = 0;
};

}  // namespace stage_overlay
