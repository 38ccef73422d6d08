/*
 * Builds the callbacks a live switch needs, turning event payloads into JSON text and scene ids
 * into names.
 */
#include "player/engine/live_switch.hpp"

#include "json/write.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"
#include "stagelink/send.hpp"

namespace player::engine {

setup::Emit setup_emit(shell::App& app) {
  // Holds a bare pointer: the app must outlive the returned function.
  return [app = &app](std::string_view event, const json::Value& payload) { app->emit(event, json::to_text(payload)); };
}

setup::LiveLinks live_links(std::shared_ptr<const scenes::Store> scenes) {
  setup::LiveLinks links;
  // Shares ownership of the store, so the link stays usable after the caller lets go.
  links.scene_name = [scenes = std::move(scenes)](std::string_view scene_id) -> std::optional<std::string> {
    auto scene = scenes->shown(scene_id);
    if (!scene) return std::nullopt;
    return std::move(scene->name);
  };
  links.send_scene = [](const std::string& name) { stagelink::send_scene(name); };
  return links;
}

}  // namespace player::engine
