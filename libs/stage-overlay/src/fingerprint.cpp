/*
 * Computes a keyed 64-bit SipHash with one round for each eight-byte word and three rounds at the
 * end. Every typed feeder turns its value into bytes and goes through bytes(), which gathers them
 * in tail_ and mixes in each word as it fills. Splitting the same bytes over several calls
 * therefore gives the same result, while their order matters.
 */
#include "stage_overlay/fingerprint.hpp"

#include <bit>
#include <cstring>

namespace stage_overlay {
namespace {

void round(std::array<std::uint64_t, 4>& v) {
  v[0] += v[1];
  v[1] = std::rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = std::rotl(v[0], 32);
  v[2] += v[3];
  v[3] = std::rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = std::rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = std::rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = std::rotl(v[2], 32);
}

template <typename T>
std::array<std::uint8_t, sizeof(T)> little_endian(T value) {
  static_assert(std::endian::native == std::endian::little);
  std::array<std::uint8_t, sizeof(T)> out{};
  std::memcpy(out.data(), &value, sizeof(T));
  return out;
}

}  // namespace

Fingerprint::Fingerprint(std::uint64_t k0, std::uint64_t k1)
    : v_{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
         k1 ^ 0x7465646279746573ULL} {}

void Fingerprint::compress(std::uint64_t word) {
  v_[3] ^= word;
  round(v_);
  v_[0] ^= word;
}

Fingerprint& Fingerprint::bytes(std::span<const std::uint8_t> data) {
  for (const std::uint8_t byte : data) {
    // length_ picks the byte's place in the word: the first byte goes to the lowest bits, the
    // eighth to the top, and the ninth starts a new word.
    tail_ |= std::uint64_t{byte} << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
  return *this;
}

Fingerprint& Fingerprint::text(std::string_view text) {
  return bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Fingerprint& Fingerprint::u8(std::uint8_t value) { return bytes({&value, 1}); }
Fingerprint& Fingerprint::u64(std::uint64_t value) { return bytes(little_endian(value)); }
// The bit pattern is hashed, so 0.0 and -0.0 give different results though they compare equal.
Fingerprint& Fingerprint::f32(float value) { return bytes(little_endian(std::bit_cast<std::uint32_t>(value))); }
Fingerprint& Fingerprint::f64(double value) { return bytes(little_endian(std::bit_cast<std::uint64_t>(value))); }

// Works on a copy of the state, so more input can still be added afterwards.
std::uint64_t Fingerprint::finish() const {
  std::array<std::uint64_t, 4> v = v_;
  // The top byte takes the length modulo 256. After 11 bytes, three sit in the low 24 bits and the
  // top byte is 11; tail_ holds at most seven bytes here, so the two never overlap.
  const std::uint64_t last = tail_ | (length_ << 56);
  v[3] ^= last;
  round(v);
  v[0] ^= last;
  v[2] ^= 0xff;
  for (int i = 0; i < 3; ++i) round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

}  // namespace stage_overlay
