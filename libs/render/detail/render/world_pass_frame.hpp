#pragma once
// The world passes of the face scene: their element rows, and the instance
// rows each writes at its own offset of the instance buffer. Until the world
// passes are built there are none.
#include <cstdint>
#include <vector>

#include "core/music_frame.hpp"
#include "render/cine_records.hpp"
#include "render/prep/cine_scene.hpp"

namespace render::visuals {

void world_pass_rows(prep::CineScene& scene, const core::features::MusicFrame& music, std::vector<ElemU>& rows);

struct WorldRowInstances {
  std::uint64_t first = 0;  // the first instance row
  std::vector<world::GInst> rows;
};
std::vector<WorldRowInstances> world_row_instances(const prep::CineScene& scene,
                                                   const core::features::MusicFrame& music);

}  // namespace render::visuals
