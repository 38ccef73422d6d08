#pragma once
// A model's dance moves: motion clips it plays in turn, one per musical
// phrase, picked by core/dance_pick.hpp. (The face look's own `moves` is a
// different thing, a text of head moves.)
#include <cstdint>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace core::scene {

// `src` and `beats` are required; the initialisers only make a blank record.
struct DanceClip {
  std::string src;         // the clip's motion file
  std::uint32_t beats = 0;  // music beats one pass spans; 0: the model's normal speed
  float moves = 1.0f;      // weight in the pick: the chance follows its square
  friend bool operator==(const DanceClip&, const DanceClip&) = default;
};

// `clips` is required; a clip's index is its position in the list.
struct Moves {
  std::vector<DanceClip> clips;
  std::uint32_t phrase_bars = 4;  // 0 counts as 1
  float blend_beats = 2.0f;       // fade from the previous phrase's clip
  std::uint64_t seed = 0;
  friend bool operator==(const Moves&, const Moves&) = default;
};

}  // namespace core::scene

template <>
inline constexpr auto json::shape<core::scene::DanceClip> = [] {
  using core::scene::DanceClip;
  return json::record("DanceClip", json::field("src", &DanceClip::src).required(),
                      json::field("beats", &DanceClip::beats).required(), json::field("moves", &DanceClip::moves));
}();

template <>
inline constexpr auto json::shape<core::scene::Moves> = [] {
  using core::scene::Moves;
  return json::record("Moves", json::field("clips", &Moves::clips).required(),
                      json::field("phrase_bars", &Moves::phrase_bars), json::field("blend_beats", &Moves::blend_beats),
                      json::field("seed", &Moves::seed));
}();
