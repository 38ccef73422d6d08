/*
 * Builds each renderer line as a JSON object and turns it into text in one go. Lines with a single
 * key share one helper, while the settings line first adjusts a copy of the monitor value.
 */
#include "stage_output/lines.hpp"

#include <utility>

#include "base/text.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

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
  // A copy, because the display key is changed and members may be moved out below, while the
  // caller's value must stay as it was.
  json::Value settings = monitor;
  if (json::Object* object = settings.if_object()) {
    json::Value shown = display ? json::Value(*display) : json::Value(nullptr);
    if (json::Value* existing = object->find("display")) {
      *existing = std::move(shown);
    } else {
      // A new key goes after the others, also when the object keeps its keys
      // sorted (setting it there would put it in its sorted place).
      json::Object appended(json::KeyOrder::Document);
      // Leaves the old object with moved-from members, which is fine only because it is replaced
      // straight after the loop.
      for (json::Member& member : *object) appended.append(std::move(member.key), std::move(member.value));
      appended.append("display", std::move(shown));
      *object = std::move(appended);
    }
  }
  json::Object line;
  line.set("settings", std::move(settings));
  line.set("assetsDir", base::to_valid_utf8(assets_folder.string()));
  return json::to_text(json::Value(std::move(line)));
}

std::string battle_line(const stage_battle::BattleState& battle) { return one_key_line("battle", json::to_value(battle)); }

std::string now_playing_line(const std::optional<stage_overlay::model::NowPlaying>& track) {
  return one_key_line("nowPlaying", stage_overlay::model::now_playing_value(track));
}

}  // namespace stage_output
