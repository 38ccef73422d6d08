// The per-frame element instances, none until they are built.
#include "render/frame_element_instances.hpp"

namespace render::visuals {

void append_element_instances(const prep::CineScene&, const core::features::MusicFrame&, std::vector<world::GInst>&) {}

}  // namespace render::visuals
