#pragma once
// The element rows of one cinematic frame, rewritten from the prepared scene.
#include <cstddef>
#include <vector>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

// Empties `rows` (keeping its capacity) and appends, in the order the
// programs find them by: one row per world, per model item and per tunnel
// item, the floor, one row per flyers rig, then two per collected eye pair.
// Works out the runway drive of the frame first when the scene has a runway.
void prep_cine_scene(CineScene& scene, const core::features::MusicFrame& music, std::vector<ElemU>& rows);

// Where the model pass and the eye rows find their rows: the row of the
// model item at `item`, and the first of the two rows of the eye pair
// collected `pair`-th.
std::size_t model_row_index(const CineScene& scene, std::size_t item);
std::size_t first_eye_row(const CineScene& scene, std::size_t pair);
// The row of flyers rig `rig`: after the worlds, models, tunnels and the floor.
std::size_t flyers_row_index(const CineScene& scene, std::size_t rig);

}  // namespace render::cine::prep
