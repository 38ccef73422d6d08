#pragma once
// A source of the camera set-up with only its id and its camera.
#include <optional>
#include <string>

#include "player/setup/sources.hpp"

namespace player_engine::testing {

inline player::setup::sources::Source source(std::string id, std::optional<std::string> camera) {
  player::setup::sources::Source s;
  s.id = std::move(id);
  s.camera = std::move(camera);
  return s;
}

}  // namespace player_engine::testing
