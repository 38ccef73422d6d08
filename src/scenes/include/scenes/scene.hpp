#pragma once
// The scene layout records: a scene is a named list of items placed on the
// 1080 x 1920 camera output by fractions of its width (x, w) and height (y, h),
// (x, y) being the top-left corner. Keys the studio does not know stay in the
// `extra` maps, in the order read, and are written back after the known ones.
#include <string>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"

namespace scenes {

struct Item {
  std::string id{};
  std::string kind{};
  double x = 0;
  double y = 0;
  double w = 1;
  double h = 1;
  double rot = 0;  // degrees
  bool hidden = false;
  bool locked = false;
  json::Object props{};
  json::Object extra{};

  friend bool operator==(const Item&, const Item&) = default;
};

struct Scene {
  std::string id{};
  std::string name{};
  std::vector<Item> items{};  // in drawing order: earlier items lie further back
  json::Object extra{};

  friend bool operator==(const Scene&, const Scene&) = default;
};

using SceneList = std::vector<Scene>;

}  // namespace scenes

template <>
inline constexpr auto json::shape<scenes::Item> =
    json::record("Item", json::field("id", &scenes::Item::id).required(),
                 json::field("kind", &scenes::Item::kind).required(), json::field("x", &scenes::Item::x),
                 json::field("y", &scenes::Item::y), json::field("w", &scenes::Item::w),
                 json::field("h", &scenes::Item::h), json::field("rot", &scenes::Item::rot),
                 json::field("hidden", &scenes::Item::hidden),
                 json::field("locked", &scenes::Item::locked).omit_when([](bool locked) { return !locked; }),
                 json::field("props", &scenes::Item::props))
        .collect_unknown(&scenes::Item::extra)
        .objects_only();

template <>
inline constexpr auto json::shape<scenes::Scene> =
    json::record("Scene", json::field("id", &scenes::Scene::id).required(), json::field("name", &scenes::Scene::name),
                 json::field("items", &scenes::Scene::items))
        .collect_unknown(&scenes::Scene::extra)
        .objects_only();
