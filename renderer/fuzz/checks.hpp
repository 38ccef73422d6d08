#pragma once
// What loading a world's scene.json promises for any bytes, checked by the
// libFuzzer target and by the test that replays its corpus: the input is the
// scene.json of world "w" in a scratch assets folder; the world loads or is
// refused with a message naming it, never with a crash, and a loaded world
// is its own folder with a scene that passes its own check.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "renderer/world/world_load.hpp"

namespace renderer_fuzz {

// Empty when loading kept its promises for `input`, else what broke.
inline std::string check_scene(std::string_view input, const std::filesystem::path& assets) {
  const auto folder = assets / "worlds" / "w";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "scene.json", std::ios::binary | std::ios::trunc)
      .write(input.data(), static_cast<std::streamsize>(input.size()));
  const auto world = renderer::world::load_world(assets, "w");
  if (!world) return world.error().starts_with("world w") ? "" : "a world refused without its id: " + world.error();
  if (world->dir != folder) return "a world loaded from another folder";
  if (!world->scene.validate()) return "a loaded scene fails its own check";
  return {};
}

}  // namespace renderer_fuzz
