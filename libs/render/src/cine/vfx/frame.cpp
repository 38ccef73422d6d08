// The effect step of the cinematic frame, over the view's effect state.
#include "render/detail/cine/vfx/frame.hpp"

#include "render/detail/cine/elements/runs.hpp"
#include "render/detail/cine/vfx/step.hpp"

namespace render::cine::vfx {

void vfx_step(CineState& state, prep::CineScene& scene, const core::features::MusicFrame& music, FrameU& frame) {
  std::optional<vfx::VfxState>& effects = state.visuals.vfx;
  if (!effects || (effects->items.empty() && effects->orbit_runs.empty())) return;
  const vfx::VfxInputs in{.music = music,
                          .face = elements::face_anchor(state.elems),
                          .light = state.drive.vfx_light,
                          .colours = scene.palette,
                          .world = scene.world_palette,
                          .channels = scene.show_values,
                          .quality = state.quality};
  vfx::vfx_frame(*effects, in, frame);
}

}  // namespace render::cine::vfx
