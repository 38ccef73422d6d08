#pragma once
// Which dance clip a model plays in the current phrase, and which clip it is
// still fading out of. Deterministic: the same record and music position give
// the same clips on every run and machine; nothing is kept between calls.
// All arithmetic is in 32-bit floats, except the hashing.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "core/moves.hpp"

namespace core::dance_pick {

// Matches no clip: the previous index of the first phrase.
inline constexpr std::size_t kNoClip = std::numeric_limits<std::size_t>::max();

// Entries of the phrase table; the picks repeat every this many phrases.
inline constexpr std::size_t kPhraseTable = 64;

struct MoveChoice {
  std::size_t clip = 0;               // the clip of the current phrase
  std::optional<std::size_t> from;    // the previous phrase's clip, when it differs
  float beat = 0.0f;                  // beats since the current phrase began
  friend bool operator==(const MoveChoice&, const MoveChoice&) = default;
};

// The clip of phrase `phrase`: chances follow the squared weights, and with
// two clips or more the previous phrase's clip `prev` is left out unless
// nothing else has weight. Below max(1, clips.size()).
std::size_t pick(std::span<const scene::DanceClip> clips, std::uint64_t seed, std::uint64_t phrase,
                 std::size_t prev);

// The choice at the music position, in beats and in bars from the start.
MoveChoice move_on(const scene::Moves& moves, float beats, float bars);

}  // namespace core::dance_pick
