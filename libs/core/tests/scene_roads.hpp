#pragma once
// The two roads a whole scene document arrives on: the renderer's scene text
// (core::scene::read_scene) and a world's scene.json, parsed into a
// value tree with keys in byte order before the scene is read from it.
#include <expected>
#include <string>
#include <string_view>

#include "core/scene.hpp"
#include "json/json.hpp"

namespace core_test {

inline std::expected<core::scene::Scene, json::Error> read_world_scene(std::string_view text) {
  const auto tree = json::parse(text, json::kSortedTree);
  if (!tree) return std::unexpected(tree.error());
  return core::scene::read_scene_tree(*tree);
}

// "ok", or the reading error's message.
template <typename T>
std::string message(const std::expected<T, json::Error>& read) {
  return read ? "ok" : read.error().message;
}

}  // namespace core_test
