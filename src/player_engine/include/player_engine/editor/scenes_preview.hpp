#pragma once
// The editor page hands over the scene it is changing; none ends the preview.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "api/api_error.hpp"
#include "scenes/scene.hpp"

namespace player_engine {
class Player;
}

namespace player_engine {

// The distinct "source" texts of the scene's visible camera items, in
// first-seen order; a missing or non-text "source" is the empty text.
std::vector<std::string> preview_camera_sources(const scenes::Scene& scene);

// Cleans the scene, makes the camera pool want its camera sources, stores it
// as the editor's draft (emptying the scene preview when it ends) and, with a
// scene given, opens the player so that the compose loop draws it.
std::expected<void, api::ApiError> scenes_preview(Player& player, std::optional<scenes::Scene> scene);

}  // namespace player_engine
