/*
 * Resets the world list and the drive state for a scene that is starting.
 */
#include "render/detail/cine/scene_start.hpp"

#include "render/detail/cine/worlds/rebuild_worlds.hpp"

namespace render::cine {

void start_cine_scene(CineState& state, const prep::CineScene& prepared, const core::scene::Scene& scene) {
  worlds::rebuild_worlds(state.worlds, scene);
  std::vector<std::size_t> world_elements;
  for (const worlds::WorldEntry& world : state.worlds.list) world_elements.push_back(world.element);
  // Needs the world list rebuilt above and the backdrop lists that build_scene_visuals has left in
  // state.visuals.
  drive::set_drive_scene(state.drive, prepared, scene.elements.size(), state.visuals.backdrop_lists,
                         std::move(world_elements));
  state.drive.grid = grid_state_of(scene);
}

}  // namespace render::cine
