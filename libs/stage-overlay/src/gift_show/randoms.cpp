// Random numbers made by hashing the gift, so a card keeps its place and
// its particles from frame to frame without the show keeping any state.
#include <bit>

#include "stage_overlay/gift_show_parts.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

constexpr std::uint64_t kPlaceSalt = 0x913c9902ba83800aULL;
constexpr std::uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;  // the SplitMix64 increment

// The SplitMix64 finaliser; the second burst flips the lowest bit after the
// first xor-shift, so its particles differ from the first burst's.
std::uint64_t finalise(std::uint64_t z, bool flip) {
  z ^= z >> 30;
  if (flip) z ^= 1;
  z *= 0xbf58476d1ce4e5b9ULL;
  z ^= z >> 27;
  z *= 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

float bits16(std::uint64_t z, int shift) { return static_cast<float>((z >> shift) & 0xffff) / 65535.0f; }

std::uint64_t rotated_diamonds(const model::Gift& gift) { return std::rotl(std::bit_cast<std::uint64_t>(gift.diamonds), 17); }

std::uint64_t time_bits(const model::Gift& gift) { return gift.at_ms ? std::bit_cast<std::uint64_t>(*gift.at_ms) : 0; }

}  // namespace

Randoms randoms(const model::Gift& gift) {
  const std::uint64_t z = finalise(rotated_diamonds(gift) ^ time_bits(gift) ^ kPlaceSalt, false);
  return {bits16(z, 16), bits16(z, 32)};
}

ParticleRandoms particle(const model::Gift& gift, int index, bool second_burst) {
  const std::uint64_t seed = rotated_diamonds(gift) ^ time_bits(gift);
  const std::uint64_t z = finalise(seed ^ ((static_cast<std::uint64_t>(index) + 1) * kGoldenGamma), second_burst);
  return {bits16(z, 0), bits16(z, 16), bits16(z, 32)};
}

}  // namespace stage_overlay::elements::gift_show
