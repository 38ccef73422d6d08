#pragma once
// Placement helpers shared by building, updating and drawing a show.
#include "player/scene/show.hpp"

namespace player::scene {

// The item's box, turn and visibility; the placement follows.
void set_geometry(Part& part, const scenes::Item& item);
// `place` from the box (fitted to the content when known) and the turn.
void place_part(Part& part);

}  // namespace player::scene
