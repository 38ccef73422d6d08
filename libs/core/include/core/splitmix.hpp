#pragma once
// The mixing step behind every seeded choice of the stage logic: the same
// seed and music position give the same choice on every run and machine.
#include <bit>
#include <cstdint>

namespace core {

// What one SplitMix64 step adds to the state.
inline constexpr std::uint64_t kSplitMixStep = 0x9E3779B97F4A7C15ull;

// The SplitMix64 mix of `z` alone, without the step added first; all
// arithmetic wraps at 64 bits.
constexpr std::uint64_t splitmix_mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The output of one SplitMix64 step from the state `z`.
constexpr std::uint64_t splitmix64(std::uint64_t z) { return splitmix_mix(z + kSplitMixStep); }

// `h` with its 32-bit halves swapped (a rotation, not a shift: full 64-bit
// keys keep their high half).
constexpr std::uint64_t rotl32(std::uint64_t h) { return std::rotl(h, 32); }

// The hash of key `k` under seed `s`: the key's halves swap places before it
// is mixed in, so small keys still touch the seed's high bits.
constexpr std::uint64_t keyed_hash(std::uint64_t s, std::uint64_t k) { return splitmix64(s ^ rotl32(k)); }

// Draw `n` (1, 2, ...) of the SplitMix64 stream whose state starts at `s`.
constexpr std::uint64_t stream_draw(std::uint64_t s, std::uint64_t n) { return splitmix64(s + (n - 1) * kSplitMixStep); }

// The next draw of a stream kept as its state, which advances by one step.
constexpr std::uint64_t next_draw(std::uint64_t& state) {
  const std::uint64_t z = splitmix64(state);
  state += kSplitMixStep;
  return z;
}

// A float in [0, 1) from the top 24 bits of a hash: exact in 32-bit floats.
constexpr float unit_float(std::uint64_t h) { return static_cast<float>(h >> 40) * 0x1p-24f; }

}  // namespace core
