#pragma once
// The cameras a shown scene names, matched to the camera pool's capture
// slots, and the frames of those slots held for one composition.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/compose/scene.hpp"
#include "player/setup/settings.hpp"
#include "player_engine/latest_camera.hpp"
#include "player_engine/pool.hpp"

namespace player_engine {

// A scene's camera source and the capture slot serving it; none when no slot does.
struct SceneCamera {
  std::string source;
  std::shared_ptr<LatestCamera> slot;
};

// The source with `id` among the settings' sources, matched to the slot of
// its camera (an unset camera is the default camera's slot). Nothing when no
// source has the id, or when its slot is the main one (the live camera is not
// drawn twice: the scene takes the host frame for it).
std::optional<SceneCamera> scene_cams(const std::string& id, std::span<const player::setup::sources::Source> sources,
                                      std::span<const Entry> slots, const std::shared_ptr<LatestCamera>& main);

// Calls `fn` with the named cameras of `cameras`, each distinct slot locked
// once, in order of first appearance, for the length of the call: sources on
// one camera share its frame and version. A source without a slot has no frame.
void with_scene_frames(std::span<const SceneCamera> cameras,
                       const std::function<void(std::vector<player::compose::NamedCamera>)>& fn);

}  // namespace player_engine
