/*
 * Hands one edited scene to the running player through its shared state. The scene is cleaned, its
 * camera sources go to the camera control, and the result goes into the draft with a raised change
 * count. With no scene, or when cleaning leaves none, the draft is emptied and the published
 * preview frame is cleared.
 */
#include "player_engine/editor/scenes_preview.hpp"

#include <algorithm>

#include "player_engine/player.hpp"
#include "scenes/clean.hpp"

namespace player_engine {

std::vector<std::string> preview_camera_sources(const scenes::Scene& scene) {
  std::vector<std::string> sources;
  for (const scenes::Item& item : scene.items) {
    if (item.kind != "camera" || item.hidden) continue;
    const json::Value* source = item.props.find("source");
    std::string id = source && source->if_string() ? std::string(*source->if_string()) : std::string();
    if (std::ranges::find(sources, id) == sources.end()) sources.push_back(std::move(id));
  }
  return sources;
}

std::expected<void, api::ApiError> scenes_preview(Player& player, std::optional<scenes::Scene> scene) {
  const PlayerShared& shared = player.shared();
  std::optional<scenes::Scene> previewed;
  if (scene) {
    scenes::SceneList cleaned = scenes::clean({std::move(*scene)});
    if (!cleaned.empty()) previewed = std::move(cleaned.back());
  }
  if (shared.ctl) {
    std::vector<std::string> sources = previewed ? preview_camera_sources(*previewed) : std::vector<std::string>{};
    // Compared element by element, so an edit that keeps the same cameras in the same order sets
    // nothing.
    if (sources != shared.ctl->editor_sources()) shared.ctl->set_editor_sources(std::move(sources));
  }
  if (!previewed) {
    shared.scene_preview->with([](SeqBytes& slot) {
      slot.seq = 0;
      slot.bytes.clear();
    });
    shared.scene_preview->published.notify();
  }
  // Moving the content out above leaves the optional engaged, so a given scene that cleaning
  // dropped still opens the player.
  const bool given = scene.has_value();
  shared.draft->with([&](editor::Draft& draft) {
    ++draft.changes;
    draft.scene = std::move(previewed);
  });
  if (given && !player.open()) return std::unexpected(api::ApiError::local("play_failed", "player stopped"));
  return {};
}

}  // namespace player_engine
