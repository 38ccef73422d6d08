#include "stage_output/lines.hpp"

#include "base/text.hpp"
#include "json/write.hpp"

namespace stage_output {
namespace {

std::string one_key_line(std::string key, json::Value value) {
  json::Object line;
  line.set(std::move(key), std::move(value));
  return json::to_text(json::Value(std::move(line)));
}

}  // namespace

std::string settings_line(const json::Value& monitor, const std::optional<std::string>& display,
                          const std::filesystem::path& assets_folder) {
  json::Value settings = monitor;
  if (json::Object* object = settings.if_object())
    object->set("display", display ? json::Value(*display) : json::Value(nullptr));
  json::Object line;
  line.set("settings", std::move(settings));
  line.set("assetsDir", base::to_valid_utf8(assets_folder.string()));
  return json::to_text(json::Value(std::move(line)));
}

std::string battle_line(const json::Value& battle) { return one_key_line("battle", battle); }

std::string now_playing_line(const std::optional<stage_overlay::model::NowPlaying>& track) {
  return one_key_line("nowPlaying", stage_overlay::model::now_playing_value(track));
}

}  // namespace stage_output
