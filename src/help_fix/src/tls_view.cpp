#include <algorithm>
#include <utility>

#include "help_fix/data.hpp"
#include "json/equal.hpp"
#include "json/path.hpp"
#include "tls/fingerprint.hpp"
#include "tls/versions.hpp"

namespace help_fix::data {
namespace {

json::Value member_or_null(const json::Value& at, std::initializer_list<std::string_view> keys) {
  const json::Value* found = json::find(at, keys);
  return found ? *found : json::Value();
}

// The first audio input of the stream settings: its device id and name.
json::Value first_mic(const json::Value& settings) {
  const json::Value* inputs = json::find(settings, {"StreamSetting", "state", "audioInputs"});
  const json::Array* list = inputs ? inputs->if_array() : nullptr;
  if (!list || list->empty()) return json::Value();
  json::Object mic;
  mic.set("id", member_or_null(list->front(), {"deviceId"}));
  mic.set("name", member_or_null(list->front(), {"name"}));
  return mic;
}

// The camera layers of every scene source, each name and device id once.
json::Value camera_layers(const json::Value& settings) {
  json::Array cameras;
  const json::Value* scenes = json::find(settings, {"SourceService", "state", "sceneSource"});
  const json::Object* by_scene = scenes ? scenes->if_object() : nullptr;
  if (!by_scene) return cameras;
  for (const json::Member& scene : *by_scene) {
    const json::Value* data = json::find(scene.value, {"data"});
    const json::Object* items = data ? data->if_object() : nullptr;
    if (!items) continue;
    for (const json::Member& item : *items) {
      const json::Value* type = json::find(item.value, {"type"});
      const json::String* type_text = type ? type->if_string() : nullptr;
      if (!type_text || type_text->view() != "camera") continue;
      json::Object camera;
      camera.set("name", member_or_null(item.value, {"name"}));
      camera.set("id", member_or_null(item.value, {"payload", "deviceId"}));
      json::Value layer(std::move(camera));
      const bool listed = std::ranges::any_of(cameras, [&](const json::Value& v) { return json::equal_documents(v, layer); });
      if (!listed) cameras.push_back(std::move(layer));
    }
  }
  return cameras;
}

}  // namespace

json::Value tls_view(const TlsFacts& facts) {
  json::Object view;
  view.set("installed", !facts.version.empty());
  view.set("version", facts.version);
  view.set("tested", !facts.version.empty() && tls::tested(facts.version));
  view.set("running", facts.running);
  json::Array backups;
  for (const std::string& name : facts.backups) backups.emplace_back(name);
  view.set("backups", std::move(backups));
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
