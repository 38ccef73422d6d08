/*
 * Reads scene items, whose settings are loose JSON properties, and turns them into the answers a
 * show is built from: which kind of source an item has, whether it is the host, its background,
 * follow settings, pixel size and identity. Properties that are missing or of the wrong type count
 * as unset, so a bad value leads to a default and not to an error.
 */
#include "player/scene/items.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "json/read.hpp"
#include "json/write.hpp"
#include "vcam_core/frame.hpp"

namespace player::scene {
namespace {

constexpr std::array<std::string_view, 7> kWidgetKinds = {"goal", "chat", "text", "likes", "gifts", "clock",
                                                          "followers"};
constexpr std::array<std::string_view, 7> kInputKinds = {"gif",   "screen", "window", "image",
                                                         "video", "stage",  "world"};

bool prop_true(const scenes::Item& item, std::string_view name) {
  const json::Value* v = item.props.find(name);
  const bool* b = v ? v->if_bool() : nullptr;
  return b && *b;
}

const json::String* prop_text(const scenes::Item& item, std::string_view name) {
  const json::Value* v = item.props.find(name);
  return v ? v->if_string() : nullptr;
}

// Rounded half away from zero, negative as 0, within lo..hi.
std::uint32_t pixels(double fraction, std::uint32_t full, std::uint32_t lo, std::uint32_t hi) {
  const double rounded = std::round(fraction * full);
  // The negated test also catches NaN, whose cast to an integer would be undefined.
  if (!(rounded > 0)) return lo;
  return static_cast<std::uint32_t>(std::clamp(rounded, static_cast<double>(lo), static_cast<double>(hi)));
}

}  // namespace

bool is_widget_kind(std::string_view kind) { return std::ranges::find(kWidgetKinds, kind) != kWidgetKinds.end(); }
bool is_input_kind(std::string_view kind) { return std::ranges::find(kInputKinds, kind) != kInputKinds.end(); }

// A source that is empty or not text counts as none. A camera with a real source isn't the host,
// even with the host property set.
bool is_host(const scenes::Item& item) {
  if (item.kind != "camera" || item.hidden) return false;
  if (!prop_true(item, "host") && !prop_true(item, "cutout")) return false;
  const json::String* source = prop_text(item, "source");
  return !source || source->empty();
}

// The text property wins, then cutout, then the green flag. An unknown text falls through to the
// older tests, and the room is the last resort.
BgMode bg(const scenes::Item& item) {
  if (const json::String* mode = prop_text(item, "bg")) {
    if (*mode == "cut") return BgMode::Cut;
    if (*mode == "green") return BgMode::Green;
    if (*mode == "room") return BgMode::Room;
  }
  if (prop_true(item, "cutout")) return BgMode::Cut;
  const json::Value* green = item.props.find("green");
  if (green && green->is_bool()) return *green->if_bool() ? BgMode::Green : BgMode::Room;
  return BgMode::Room;
}

std::optional<Follow> item_follow(const scenes::Item& item) {
  if (item.kind != "camera" || item.hidden || !prop_true(item, "follow")) return std::nullopt;
  Follow follow;
  if (const json::Value* set = item.props.find("followSet"))
    if (auto read = json::read<Follow>(*set)) follow = *read;
  // Set after reading followSet, so a stored "off" can't undo the item's own follow property.
  follow.on = true;
  return follow.clamped();
}

std::optional<Follow> scene_follow(std::span<const scenes::Item> items) {
  for (const scenes::Item& item : items)
    if (auto follow = item_follow(item)) return follow;
  return std::nullopt;
}

// Fractions of the output become pixels. Were the output 1000 wide, a width of 0.25 would give 250
// and one of 0.001 the minimum of 8.
PixelSize widget_size(const scenes::Item& item) {
  const auto [out_w, out_h] = vcam_core::kOutputSize;
  return {pixels(item.w, out_w, 8, out_w), pixels(item.h, out_h, 8, out_h)};
}

// Box, turn and visibility are left out on purpose of matching: SceneShow::update finds parts by
// this key, so moving or hiding an item keeps its part, while a changed property makes a new key.
std::string part_key(const scenes::Item& item) {
  std::string key = item.id;
  key += '|';
  key += item.kind;
  key += '|';
  json::append_text(key, json::Value(item.props));
  return key;
}

}  // namespace player::scene
