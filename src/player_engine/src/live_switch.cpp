/*
 * Builds the callbacks through which the player setup reaches the rest of the app: events, scene
 * names and the scene link.
 */
#include "player_engine/live_switch.hpp"

#include "json/write.hpp"
#include "scenes/store.hpp"
#include "shell/app.hpp"
#include "stagelink/send.hpp"

namespace player_engine {

player::setup::Emit setup_emit(shell::App& app) {
  // Only the address of app is captured, so app must outlive the returned function.
  return [app = &app](std::string_view event, const json::Value& payload) { app->emit(event, json::to_text(payload)); };
}

player::setup::LiveLinks live_links(shell::App& app) {
  player::setup::LiveLinks links;
  // The store is looked up once here and kept by the closure. A scene the store does not show
  // gives no name.
  links.scene_name = [scenes = scenes::store_of(app)](std::string_view scene_id) -> std::optional<std::string> {
    auto scene = scenes->shown(scene_id);
    if (!scene) return std::nullopt;
    return std::move(scene->name);
  };
  links.send_scene = [link = stagelink::service_of(app)](const std::string& name) {
    stagelink::send_scene(*link, name);
  };
  return links;
}

}  // namespace player_engine
