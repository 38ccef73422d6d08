// The faces' active effect sets, none until the face effects' director is wired in.
#include "render/detail/face_fx_levels.hpp"

namespace render {

std::vector<std::optional<FaceFxLevels>> face_fx_levels(const cine::prep::CineScene&,
                                                        const core::features::MusicFrame&) {
  return {};
}

}  // namespace render
