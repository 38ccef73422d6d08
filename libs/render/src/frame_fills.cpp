// The inner-light, sparks and grid fills, empty until they are built.
#include "render/frame_fills.hpp"

namespace render::visuals {

std::optional<InnerLightFrame> inner_light_frame(CineState&, const prep::CineScene&, const core::features::MusicFrame&) {
  return std::nullopt;
}

GridFrame bg_grid_row(const prep::CineScene&, const core::features::MusicFrame&, std::vector<ElemU>&) { return {}; }

bool fill_travel_sparks(CineState&, const prep::CineScene&, const core::features::MusicFrame&) { return false; }

}  // namespace render::visuals
