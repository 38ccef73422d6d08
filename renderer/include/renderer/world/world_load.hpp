#pragma once
// Loading a world package from the assets folder: the id, the folder and its
// entries, then "scene.json" (size, JSON, paths, the scene readers and the
// scene's own check), in that order. Nothing is shown here; the engine
// commits the prepared world.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/scene.hpp"

namespace renderer::world {

inline constexpr std::uintmax_t kMaxSceneBytes = 1'048'576;

struct PreparedWorld {
  std::filesystem::path dir;  // assets folder / "worlds" / id, as joined
  core::scene::Scene scene;
};

// The world `id` of `assets_dir`, or the text that refuses it.
std::expected<PreparedWorld, std::string> load_world(const std::filesystem::path& assets_dir, std::string_view id);

}  // namespace renderer::world
