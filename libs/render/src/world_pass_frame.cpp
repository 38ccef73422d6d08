// The world passes' rows, none until the world passes are built.
#include "render/world_pass_frame.hpp"

namespace render::visuals {

void world_pass_rows(prep::CineScene&, const core::features::MusicFrame&, std::vector<ElemU>&) {}

std::vector<WorldRowInstances> world_row_instances(const prep::CineScene&, const core::features::MusicFrame&) {
  return {};
}

}  // namespace render::visuals
