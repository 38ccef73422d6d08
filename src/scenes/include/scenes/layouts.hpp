#pragma once
// The ready-made scenes of the show modes: the Show, Battle and Podcast
// layouts, finding or making the scene that holds each, upgrading Show scenes
// saved by earlier layouts, and the podcast cameras of each shot. Geometry is
// given in pixels of the 1080 x 1920 output.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json/value.hpp"
#include "scenes/scene.hpp"

namespace scenes {

// A pixel rectangle: top-left (x0, y0) and bottom-right (x1, y1).
using Rect = std::array<double, 4>;

// What the podcast layout shows. An empty source id is a camera item without a source.
struct Grid {
  std::vector<std::string> sources;  // equal tiles
  friend bool operator==(const Grid&, const Grid&) = default;
};
struct Speaker {
  std::string main;                 // full frame
  std::vector<std::string> guests;  // small cameras
  friend bool operator==(const Speaker&, const Speaker&) = default;
};
using Shot = std::variant<Grid, Speaker>;

// An item of `kind` placed on `rect`; props are kept only when an object.
Item px_item(std::string_view kind, std::string_view id, const Rect& rect, json::Value props);
// A camera item, with {"source": source} unless the source is empty.
Item pod_cam(std::string_view id, const Rect& rect, std::string_view source);

// The four Show items: the stage, the host's cut-out camera and two labels.
std::vector<Item> show_items();
// Moves the Show labels still at the geometry of earlier layouts to the
// current one; whether an item changed.
bool grow_labels(std::vector<Item>& items);
// Finds (upgrading it) or adds the scene named "Show": its id (empty when
// there is none and no room for one) and whether the list changed.
std::pair<std::string, bool> show_look(SceneList& list);
// Finds the scene whose trimmed name is `name`, else adds one holding
// `items`: its id (empty when there is no room) and whether it was added.
std::pair<std::string, bool> named(SceneList& list, std::string_view name, std::vector<Item> items);

// The podcast cameras of a shot: a full-frame main camera with up to three
// small guests, or a grid of up to four tiles (one full-frame camera for
// fewer than two sources).
std::vector<Item> podcast_items(const Shot& shot);
// Replaces the "pod-" items of the Podcast scene with the shot's cameras, in
// front of the user's own items; false when there is no Podcast scene.
bool set_speaker(SceneList& list, const Shot& shot);

// The edits the show modes run through `edit_file`.
enum class Preset { Show, Battle, Podcast };
struct PresetScene {
  std::string id;  // empty: there was no room for the scene
  std::string name;
  friend bool operator==(const PresetScene&, const PresetScene&) = default;
};
// Finds or makes the preset's scene.
struct PresetEdit {
  Preset preset;
  std::pair<PresetScene, bool> operator()(SceneList& list) const;
};
// Shows the shot in the Podcast scene.
struct SpeakerEdit {
  Shot shot;
  std::pair<std::monostate, bool> operator()(SceneList& list) const;
};

}  // namespace scenes
