#pragma once
// The steps of the settings edit (see tls/prepare.hpp), each on the source
// state ("SourceService" then "state") or, for the microphone, the document.
// They edit in place and keep every key they do not name where it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"
#include "tls/new_items.hpp"

namespace tls {

enum class CameraChange {
  Added,      // a new camera item was put into the current scene
  Repointed,  // the own camera items already in the current scene were re-used
  Unchanged,  // the scenes are as they were read: nothing to write for the camera
};

enum class MicChange {
  Set,         // the first audio input was changed or added
  AlreadySet,  // the first audio input already had these values
  Failed,      // the audio input list is not where it should be
  NotAsked,    // no microphone was given
};

// The microphone to make LIVE Zovuzo's first audio input.
struct Mic {
  std::string device_id;
  std::string name;
};

// The scene LIVE Zovuzo shows.
struct CurrentScene {
  std::string id;
  std::string orientation;
};

struct SceneEdit {
  CameraChange camera = CameraChange::Unchanged;
  // A re-used own item had no "transform" object or no "flipH" in it.
  bool odd_transform = false;
};

// The first scene in "scenes" whose "id" is "currentScene", with its
// "orientation"; none when any of these is missing or of another type.
std::optional<CurrentScene> current_scene(const json::Value& state);

// The canvas a new camera item is laid out for: the first positive
// "preview_cx" and "preview_cy" of an item in a scene of this orientation
// (scenes in order, items in file order); else 1080 by 1920, or 1920 by 1080
// for "horizontal".
CanvasSize preview_size(const json::Value& state, std::string_view orientation);

// Removes the leftover camera items (see tls::is_leftover) from every scene,
// with their ids in each scene's "order" and in every "layerMap" list (lists
// left empty are deleted); keeps in "editedEffectCameras" only ids of items
// that still exist. Gives the removed ids.
std::vector<std::string> drop_leftovers(json::Value& state);

// Makes sure the current scene shows our camera: re-uses its own items
// (visible, unmirrored, in "order") or adds `new_item(new_id, canvas)` at the
// top of "order"; points a "preActiveCamera" whose item is gone at it; lists it
// in "layerMap" under the scene's orientation. None when the scene source,
// its "data" and "order", or the layer map entries are not of the expected
// types (the document is then partly edited).
std::optional<SceneEdit> apply_inner(json::Value& state, const CurrentScene& scene, std::string_view new_id,
                                     CanvasSize canvas);

// Makes `mic` the first entry of "/StreamSetting/state/audioInputs" (its
// "deviceId", "id", "name" and "isMute" false), adding a new audio input when
// the list is empty.
MicChange apply_mic(json::Value& document, const std::optional<Mic>& mic);

}  // namespace tls
