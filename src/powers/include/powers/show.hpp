#pragma once
// What a running power shows: a card drawn over the camera, a clip the player
// plays, or a pulse of the effect picture; and what of it the overlay draws.
#include <array>
#include <cstdint>
#include <string>
#include <variant>

#include "stage_overlay/power.hpp"

namespace powers::board {

struct Card {
  std::string design;
  std::array<float, 2> at{};
  std::uint64_t start = 0;  // wall clock, ms since 1970
  std::uint64_t ms = 0;
  float size = 0;
  stage_overlay::power::Entry entry = stage_overlay::power::Entry::Smash;
  friend bool operator==(const Card&, const Card&) = default;
};
struct Clip {
  std::string path;  // the file handed to the player
  bool started = false;
  friend bool operator==(const Clip&, const Clip&) = default;
};
struct Pulse {
  std::uint64_t start = 0;
  std::uint64_t ms = 0;
  friend bool operator==(const Pulse&, const Pulse&) = default;
};
using Show = std::variant<Card, Clip, Pulse>;
// What the overlay draws for the running power.
using Visual = std::variant<Card, Pulse>;

}  // namespace powers::board
