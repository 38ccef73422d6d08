#pragma once
// The player state the front end sees in "player://state" and `player_state`.
#include <cstdint>
#include <optional>
#include <string>

#include "json/value.hpp"

namespace player_engine {

struct PlayerState {
  bool playing = false;               // a clip is on the camera
  std::optional<std::string> path{};  // the clip on air, as its Play named it
  std::optional<std::string> error{}; // the last clip failure
  std::uint64_t plays = 0;            // the loop's number for the current play

  // {"playing":…,"path":…,"error":…,"plays":…} in that order; absent texts as null.
  json::Value to_value() const;
  std::string to_json() const;

  bool operator==(const PlayerState&) const = default;
};

}  // namespace player_engine
