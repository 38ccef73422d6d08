/*
 * Brings a scene list within fixed limits by dropping, cutting or replacing what breaks them,
 * without reporting an error. clean() filters the scenes and sends each one's items through
 * clean_items and clean_item, while free-form JSON goes through the recursive clean_value. Scenes
 * and items share one id rule, and the first of two equal ids wins.
 */
#include "scenes/clean.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "base/text.hpp"

namespace scenes {
namespace {

// An infinity takes the fallback too, not the nearest bound: x = inf gives 0, not 2. std::clamp
// alone would let NaN through.
double clamp_or(double value, double if_not_finite, double low, double high) {
  return std::isfinite(value) ? std::clamp(value, low, high) : if_not_finite;
}

void clean_values(json::Object& object) {
  for (json::Member& member : object) clean_value(member.value, 0);
}

bool is_stored_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::path(path).is_absolute() && std::filesystem::is_regular_file(path, error);
}

// Counts Unicode scalars, not bytes, so a multi-byte character is never split.
template <typename Text>
void cut(Text& text, std::size_t count) {
  if (base::scalar_count(text) > count) text = std::string(base::scalar_prefix(text, count));
}

std::vector<Item> clean_items(std::vector<Item> items) {
  std::vector<Item> kept;
  std::set<std::string, std::less<>> ids;
  for (Item& item : items) {
    if (kept.size() == kMaxItems) break;
    if (!valid_id(item.id) || std::ranges::find(kItemKinds, item.kind) == kItemKinds.end()) continue;
    // Recorded only once id and kind have passed, so an item of unknown kind does not block a
    // later good one with its id.
    if (!ids.insert(item.id).second) continue;
    kept.push_back(clean_item(std::move(item)));
  }
  return kept;
}

}  // namespace

bool valid_id(std::string_view id) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  return !id.empty() && id.size() <= kMaxIdLength && std::ranges::all_of(id, allowed);
}

SceneList clean(SceneList list) {
  SceneList kept;
  std::set<std::string, std::less<>> ids;
  for (Scene& scene : list) {
    if (kept.size() == kMaxScenes) break;
    if (!valid_id(scene.id) || !ids.insert(scene.id).second) continue;
    cut(scene.name, kMaxNameLength);
    scene.items = clean_items(std::move(scene.items));
    clean_values(scene.extra);
    kept.push_back(std::move(scene));
  }
  return kept;
}

Item clean_item(Item item) {
  item.x = clamp_or(item.x, 0, -1, 2);
  item.y = clamp_or(item.y, 0, -1, 2);
  item.w = clamp_or(item.w, 0.25, 0.01, 4);
  item.h = clamp_or(item.h, 0.25, 0.01, 4);
  item.rot = clamp_or(item.rot, 0, -360, 360);
  clean_values(item.props);
  clean_values(item.extra);
  // Checked after clean_values, so an overlong path is judged in its cut form. A path that is not
  // a string stays as it is.
  if (json::Value* path = item.props.find("path"); path != nullptr)
    if (const json::String* text = path->if_string(); text != nullptr && !is_stored_file(*text)) *path = "";
  return item;
}

// `depth` counts the arrays and objects around the value. A container at kMaxValueDepth becomes
// null, which also bounds the recursion; a scalar at that depth stays.
void clean_value(json::Value& value, std::uint8_t depth) {
  if (json::String* text = value.if_string()) {
    cut(*text, kMaxStringLength);
  } else if (value.is_array() || value.is_object()) {
    if (depth >= kMaxValueDepth) {
      value = json::Value();
      return;
    }
    const auto deeper = static_cast<std::uint8_t>(depth + 1);
    if (json::Array* items = value.if_array())
      for (json::Value& item : *items) clean_value(item, deeper);
    else
      for (json::Member& member : *value.if_object()) clean_value(member.value, deeper);
  }
}

}  // namespace scenes
