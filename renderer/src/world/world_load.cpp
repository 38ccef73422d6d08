/*
 * Loads a world by its id: the package folder is resolved and walked, then scene.json is read,
 * parsed, searched for outside paths and turned into a validated scene. The first step that fails
 * ends the load with its message. The order matters: the package is walked before its scene is
 * opened, and paths are looked for in the raw document, before a scene is built from it.
 */
#include "renderer/world/world_load.hpp"

#include <fmt/format.h>

#include <system_error>

#include "base/read_capped.hpp"
#include "json/parse.hpp"
#include "renderer/stage_message.hpp"
#include "renderer/world/asset_paths.hpp"
#include "renderer/world/outside_path.hpp"
#include "renderer/world/package_walk.hpp"

namespace renderer::world {

namespace fs = std::filesystem;

std::expected<PreparedWorld, std::string> load_world(const fs::path& assets_dir, std::string_view id) {
  if (!valid_asset_id(id)) return std::unexpected("bad world id");
  auto package = resolve_inside(assets_dir / "worlds", id, fmt::format("world {}", id));
  if (!package) return std::unexpected(package.error());
  std::error_code error;
  if (!fs::is_directory(package->real, error)) return std::unexpected(fmt::format("world {} is not a folder", id));
  // One count runs through the whole recursive walk, so the limit holds for the package and not
  // for each folder.
  std::size_t entries = 0;
  if (auto walked = walk_package(package->real, package->real, 0, entries); !walked)
    return std::unexpected(walked.error());

  const fs::path scene_file = package->real / "scene.json";
  const fs::file_status status = fs::status(scene_file, error);
  if (error || !fs::exists(status)) return std::unexpected(fmt::format("world {} has no scene.json", id));
  const std::string not_a_scene = fmt::format("world {} scene.json is not a file of at most 1 MB", id);
  if (!fs::is_regular_file(status)) return std::unexpected(not_a_scene);

  const auto failed = [&](std::string_view why) {
    return std::unexpected(fmt::format("world {} scene.json: {}", id, why));
  };
  auto bytes = base::read_capped(scene_file, kMaxSceneBytes);
  // The limit is applied by the read itself, and a file over it gets the same message as something
  // that is no regular file.
  if (!bytes && bytes.error().too_large) return std::unexpected(not_a_scene);
  if (!bytes) return failed(bytes.error().reason);
  auto document = json::parse(*bytes, json::kSortedTree);
  if (!document) return failed(document.error().message);
  if (auto outside = scene_outside_path(*document))
    return std::unexpected(fmt::format("world {} points outside its package: {}", id, *outside));
  auto scene = core::scene::read_scene_tree(*document);
  if (!scene) return failed(scene.error().message);
  if (auto valid = scene->validate(); !valid) return failed(valid.error());
  return PreparedWorld{std::move(package->joined), std::move(*scene)};
}

}  // namespace renderer::world
