// The effect step and passes, empty until the effects are built.
#include "render/vfx_frame.hpp"

namespace render::visuals {

void vfx_step(CineState&, prep::CineScene&, const core::features::MusicFrame&, FrameU&) {}

std::uint32_t encode_vfx_passes(gpu::CommandEncoder&, const gpu::Queue&, const CinePipelines&, CineState&,
                                std::uint32_t current) {
  return current;
}

}  // namespace render::visuals
