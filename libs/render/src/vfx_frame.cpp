// The effect step, empty until the effects are built.
#include "render/vfx_frame.hpp"

namespace render::visuals {

void vfx_step(CineState&, prep::CineScene&, const core::features::MusicFrame&, FrameU&) {}

}  // namespace render::visuals
