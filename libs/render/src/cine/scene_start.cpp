#include "render/detail/cine/scene_start.hpp"

#include "render/detail/cine/worlds/rebuild_worlds.hpp"

namespace render::cine {

void start_cine_scene(CineState& state, const prep::CineScene& prepared, const core::scene::Scene& scene) {
  drive::set_drive_scene(state.drive, prepared, scene.elements.size());
  state.drive.grid = grid_state_of(scene);
  worlds::rebuild_worlds(state.worlds, scene);
}

}  // namespace render::cine
