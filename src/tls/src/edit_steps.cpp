/*
 * Edits LIVE Zovuzo's parsed settings in memory: clears leftover items, puts our camera in the
 * current scene and sets the microphone. An item is spread over several places (its scene's "data"
 * and "order", the orientation's lists in "layerMap", camera references by id), and the edits keep
 * these in step. `current_scene` finds the scene and orientation that `apply_inner` works on. The
 * scene functions take the value that holds "scenes" and "sceneSource"; `apply_mic` takes the
 * document that holds "StreamSetting".
 */
#include "tls/edit_steps.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "json/equal.hpp"
#include "members.hpp"
#include "tls/camera_items.hpp"

namespace tls {
namespace {

using detail::member;
using detail::member_object;
using detail::member_string;

// A number of any form above zero.
std::optional<double> positive_number(const json::Value* value) {
  if (value == nullptr) return std::nullopt;
  double number = 0;
  if (const auto* u = value->if_unsigned()) number = static_cast<double>(*u);
  else if (const auto* s = value->if_signed()) number = static_cast<double>(*s);
  else if (const auto* f = value->if_float()) number = *f;
  // A missing value, another type, 0, a negative number and NaN all give nothing; an unsigned 1280
  // and a float 1280.0 give the same 1280.
  if (number > 0) return number;
  return std::nullopt;
}

// Whether some scene source's "data" holds an item under `id`.
bool item_exists(const json::Object& scene_sources, std::string_view id) {
  for (const json::Member& scene_source : scene_sources) {
    const json::Object* items = member_object(&scene_source.value, "data");
    if (items != nullptr && items->contains(id)) return true;
  }
  return false;
}

// Removes the leftover items of one scene source and their ids in its "order".
void drop_scene_leftovers(json::Value& scene_source, std::unordered_set<std::string>& removed) {
  json::Object* items = member_object(&scene_source, "data");
  if (items == nullptr) return;
  // `here` holds this scene's removals alone: if scene A drops "x" and scene B keeps an item under
  // the same id, B's "order" keeps "x".
  std::unordered_set<std::string> here;
  detail::erase_members(*items, [&](const json::Member& item) {
    if (!is_leftover(item.value)) return false;
    here.insert(item.key);
    return true;
  });
  if (json::Value* order = member(&scene_source, "order"); order != nullptr && order->is_array())
    detail::erase_strings(*order->if_array(), [&](const std::string& id) { return here.contains(id); });
  removed.merge(here);
}

// Removes `removed` from every list of the layer map; a list left empty goes.
void drop_from_layer_map(json::Value& state, const std::unordered_set<std::string>& removed) {
  json::Object* layer_map = member_object(&state, "layerMap");
  if (layer_map == nullptr || removed.empty()) return;
  for (json::Member& orientation : *layer_map) {
    json::Object* sources = orientation.value.if_object();
    if (sources == nullptr) continue;
    detail::erase_members(*sources, [&](json::Member& entry) {
      json::Array* ids = entry.value.if_array();
      // A list that was empty before is kept; only one that this call empties is taken out. With
      // "a" removed, ["a", "b"] stays as ["b"] and ["a"] goes.
      if (ids == nullptr || ids->empty()) return false;
      detail::erase_strings(*ids, [&](const std::string& id) { return removed.contains(id); });
      return ids->empty();
    });
  }
}

// Keeps in "editedEffectCameras" only the ids of items that exist.
void keep_existing_effect_cameras(json::Value& state) {
  json::Value* cameras = member(&state, "editedEffectCameras");
  const json::Object* scene_sources = member_object(&state, "sceneSource");
  if (cameras == nullptr || !cameras->is_array()) return;
  // Entries that are not strings go as well, and without a "sceneSource" object no id can be
  // confirmed, so the list ends up empty.
  std::erase_if(*cameras->if_array(), [&](const json::Value& id) {
    return !id.is_string() || scene_sources == nullptr || !item_exists(*scene_sources, *id.if_string());
  });
}

void insert_at_top(json::Array& order, std::string_view id) { order.insert(order.begin(), json::Value(id)); }

// Shows an own item, unmirrored; false when its "transform" is not an object
// holding "flipH" (then the transform is left alone).
bool show_unmirrored(json::Value& item) {
  // `item` must be an object; the caller passes only items that `is_ours` accepted. Visibility is
  // set before the transform is examined, so an item with an odd transform is still shown.
  item.if_object()->set("visible", true);
  json::Object* transform = member_object(&item, "transform");
  if (transform == nullptr || !transform->contains("flipH")) return false;
  transform->set("flipH", false);
  transform->set("flipV", false);
  return true;
}

// A camera layer of the current scene: its source id and item id.
struct Layer {
  std::string source_id;
  std::string item_id;
};

// Lists each layer under its source id in the layer map's entry for
// `orientation`, creating what is missing; false when an entry is of another type.
bool list_in_layer_map(json::Object& layer_map, const std::string& orientation, const std::vector<Layer>& layers) {
  if (!layer_map.contains(orientation)) layer_map.set(orientation, json::Object());
  json::Object* sources = layer_map.find(orientation)->if_object();
  if (sources == nullptr) return false;
  for (const Layer& layer : layers) {
    if (!sources->contains(layer.source_id)) sources->set(layer.source_id, json::Array());
    json::Array* ids = sources->find(layer.source_id)->if_array();
    if (ids == nullptr) return false;
    // Listed once only, so repeating the edit does not lengthen the list.
    if (!detail::holds_string(*ids, layer.item_id)) ids->emplace_back(layer.item_id);
  }
  return true;
}

}  // namespace

std::optional<CurrentScene> current_scene(const json::Value& state) {
  const json::String* current = member_string(&state, "currentScene");
  const json::Value* scenes = member(&state, "scenes");
  if (current == nullptr || scenes == nullptr || !scenes->is_array()) return std::nullopt;
  for (const json::Value& scene : *scenes->if_array()) {
    const json::String* id = member_string(&scene, "id");
    if (id == nullptr || *id != *current) continue;
    const json::String* orientation = member_string(&scene, "orientation");
    // The first scene with the current id decides: without a string orientation there is no
    // result, even if a later scene shares the id.
    if (orientation == nullptr) return std::nullopt;
    return CurrentScene{*id, *orientation};
  }
  return std::nullopt;
}

// Takes the first item, in any scene of this orientation, whose two sizes are both above zero:
// after an item of 0 x 720, one of 1280 x 720 gives 1280 x 720. Scenes without such an item are
// passed over.
CanvasSize preview_size(const json::Value& state, std::string_view orientation) {
  const json::Value* scenes = member(&state, "scenes");
  const json::Object* scene_sources = member_object(&state, "sceneSource");
  if (scenes != nullptr && scenes->is_array() && scene_sources != nullptr) {
    for (const json::Value& scene : *scenes->if_array()) {
      const json::String* scene_orientation = member_string(&scene, "orientation");
      if (scene_orientation == nullptr || *scene_orientation != orientation) continue;
      const json::String* id = member_string(&scene, "id");
      const json::Object* items = member_object(scene_sources->find(id != nullptr ? *id : ""), "data");
      if (items == nullptr) continue;
      for (const json::Member& item : *items) {
        const json::Value* transform = member(&item.value, "transform");
        const auto cx = positive_number(member(transform, "preview_cx"));
        const auto cy = positive_number(member(transform, "preview_cy"));
        if (cx && cy) return CanvasSize{*cx, *cy};
      }
    }
  }
  // Any orientation other than "horizontal" falls back to the upright size.
  if (orientation == "horizontal") return CanvasSize{1920, 1080};
  return CanvasSize{1080, 1920};
}

std::vector<std::string> drop_leftovers(json::Value& state) {
  std::unordered_set<std::string> removed;
  if (json::Object* scene_sources = member_object(&state, "sceneSource"))
    for (json::Member& scene_source : *scene_sources) drop_scene_leftovers(scene_source.value, removed);
  // The order matters: items go first, since the layer map is cleaned by the ids they had, and the
  // effect cameras are checked against the items that remain.
  drop_from_layer_map(state, removed);
  keep_existing_effect_cameras(state);
  std::vector<std::string> ids(removed.begin(), removed.end());
  // The set has no fixed order; sorting gives the same list for the same settings.
  std::ranges::sort(ids);
  return ids;
}

std::optional<SceneEdit> apply_inner(json::Value& state, const CurrentScene& scene, std::string_view new_id,
                                     CanvasSize canvas) {
  json::Object* scene_sources = member_object(&state, "sceneSource");
  json::Object* layer_map = member_object(&state, "layerMap");
  json::Value* current = scene_sources != nullptr ? scene_sources->find(scene.id) : nullptr;
  json::Object* items = member_object(current, "data");
  json::Value* order_value = member(current, "order");
  // Checked before any edit, so this early return leaves `state` as it was.
  if (layer_map == nullptr || items == nullptr || order_value == nullptr || !order_value->is_array())
    return std::nullopt;
  json::Array& order = *order_value->if_array();

  SceneEdit edit;
  std::vector<Layer> layers;
  for (json::Member& item : *items) {
    if (!is_ours(item.value)) continue;
    edit.camera = CameraChange::Repointed;
    if (!show_unmirrored(item.value)) edit.odd_transform = true;
    // Items missing from "order" go in front one by one, so the last one found ends up on top: a
    // and b missing from [x] give [b, a, x].
    if (!detail::holds_string(order, item.key)) insert_at_top(order, item.key);
    const json::String* source_id = member_string(&item.value, "sourceId");
    layers.push_back({source_id != nullptr ? *source_id : item.key, item.key});
  }
  // A new item is made only when the scene has none of ours; own items already there are reused.
  if (layers.empty()) {
    edit.camera = CameraChange::Added;
    items->set(std::string(new_id), new_item(new_id, canvas));
    insert_at_top(order, new_id);
    layers.push_back({std::string(new_id), std::string(new_id)});
  }

  // A camera remembered as the one shown before, whose item is gone, becomes ours.
  if (json::Value* pre_active = member(&state, "preActiveCamera");
      pre_active != nullptr && pre_active->is_string() && !item_exists(*scene_sources, *pre_active->if_string()))
    *pre_active = json::Value(layers.front().item_id);

  // By now the items, "order" and perhaps "preActiveCamera" have changed, so an empty result here,
  // unlike the one above, comes with a partly edited `state`.
  if (!list_in_layer_map(*layer_map, scene.orientation, layers)) return std::nullopt;
  return edit;
}

MicChange apply_mic(json::Value& document, const std::optional<Mic>& mic) {
  if (!mic) return MicChange::NotAsked;
  json::Object* stream_state = member_object(member(&document, "StreamSetting"), "state");
  if (stream_state == nullptr) return MicChange::Failed;
  if (!stream_state->contains("audioInputs")) stream_state->set("audioInputs", json::Array());
  json::Array* inputs = stream_state->find("audioInputs")->if_array();
  if (inputs == nullptr) return MicChange::Failed;
  if (inputs->empty()) {
    inputs->push_back(new_audio_input(mic->device_id, mic->name));
    return MicChange::Set;
  }
  json::Value& first = inputs->front();
  // Only the first input is edited, and only if it already has both ids as strings; otherwise it
  // is left alone and the step fails.
  if (member_string(&first, "deviceId") == nullptr || member_string(&first, "id") == nullptr) return MicChange::Failed;
  // The copy tells a real change from none: the same microphone, but muted, gives Set, while an
  // input with all four members already right gives AlreadySet.
  const json::Value before = first;
  json::Object& input = *first.if_object();
  input.set("deviceId", mic->device_id);
  input.set("id", mic->device_id);
  input.set("name", mic->name);
  input.set("isMute", false);
  return json::equal_documents(before, first) ? MicChange::AlreadySet : MicChange::Set;
}

}  // namespace tls
