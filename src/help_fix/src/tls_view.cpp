/*
 * Turns the gathered `TlsFacts` into one JSON view. The install facts and backup names are put in
 * first; the fingerprint, microphone and cameras follow only when there are settings to draw them
 * from. The helpers follow fixed paths through the settings and give null or an empty list where a
 * path leads nowhere, so odd settings do not fail the view. Nothing is scrubbed or cut to size
 * here.
 */
#include <algorithm>
#include <utility>
#include <vector>

#include "help_fix/data.hpp"
#include "json/equal.hpp"
#include "json/path.hpp"
#include "tls/fingerprint.hpp"
#include "tls/versions.hpp"

namespace help_fix::data {
namespace {

// Gives null for a missing member, so the result keeps the same members whatever the settings
// hold.
json::Value member_or_null(const json::Value& at, std::initializer_list<std::string_view> keys) {
  const json::Value* found = json::find(at, keys);
  return found ? *found : json::Value();
}

// The first audio input of the stream settings: its device id and name.
json::Value first_mic(const json::Value& settings) {
  const json::Value* inputs = json::find(settings, {"StreamSetting", "state", "audioInputs"});
  const json::Array* list = inputs ? inputs->if_array() : nullptr;
  // No list, something other than a list and an empty list all give null; inputs after the first
  // are ignored.
  if (!list || list->empty()) return json::Value();
  json::Object mic;
  mic.set("id", member_or_null(list->front(), {"deviceId"}));
  mic.set("name", member_or_null(list->front(), {"name"}));
  return mic;
}

// The camera layers of every scene source, each name and device id once.
// Layers already listed are told by their two values, not as whole objects:
// comparing objects sorts their members, for each of the settings' layers.
json::Value camera_layers(const json::Value& settings) {
  std::vector<std::pair<json::Value, json::Value>> listed;  // name, id
  const json::Value* scenes = json::find(settings, {"SourceService", "state", "sceneSource"});
  const json::Object* by_scene = scenes ? scenes->if_object() : nullptr;
  // No scenes gives an empty list, so "cameras" is an array in each case.
  if (!by_scene) return json::Array();
  for (const json::Member& scene : *by_scene) {
    const json::Value* data = json::find(scene.value, {"data"});
    const json::Object* items = data ? data->if_object() : nullptr;
    if (!items) continue;
    for (const json::Member& item : *items) {
      const json::Value* type = json::find(item.value, {"type"});
      const json::String* type_text = type ? type->if_string() : nullptr;
      if (!type_text || type_text->view() != "camera") continue;
      json::Value name = member_or_null(item.value, {"name"});
      json::Value id = member_or_null(item.value, {"payload", "deviceId"});
      // Both values must match: the same device under two names is listed twice, while the same
      // name and id in two scenes is listed once, at its first place.
      const bool seen = std::ranges::any_of(listed, [&](const auto& layer) {
        return json::equal_documents(layer.first, name) && json::equal_documents(layer.second, id);
      });
      // The two values are moved only after the comparison above has used them.
      if (!seen) listed.emplace_back(std::move(name), std::move(id));
    }
  }
  json::Array cameras;
  for (auto& [name, id] : listed) {
    json::Object camera;
    camera.set("name", std::move(name));
    camera.set("id", std::move(id));
    cameras.emplace_back(std::move(camera));
  }
  return cameras;
}

}  // namespace

json::Value tls_view(const TlsFacts& facts) {
  json::Object view;
  // An empty version means not installed, and such a version is not passed to `tls::tested`.
  view.set("installed", !facts.version.empty());
  view.set("version", facts.version);
  view.set("tested", !facts.version.empty() && tls::tested(facts.version));
  view.set("running", facts.running);
  json::Array backups;
  for (const std::string& name : facts.backups) backups.emplace_back(name);
  view.set("backups", std::move(backups));
  // Tells only whether settings were read; a reader can use it to know if the three members below
  // are present.
  view.set("settings", facts.settings.has_value());
  if (!facts.settings) return view;
  json::Array fingerprint;
  for (const std::string& text : tls::fingerprint(*facts.settings)) fingerprint.emplace_back(text);
  view.set("fingerprint", std::move(fingerprint));
  view.set("mic", first_mic(*facts.settings));
  view.set("cameras", camera_layers(*facts.settings));
  return view;
}

}  // namespace help_fix::data
