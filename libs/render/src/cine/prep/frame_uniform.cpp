// The frame uniform, assembled in place step by step.
#include "render/detail/cine/prep/frame_uniform.hpp"

#include "render/detail/cine/prep/frame_parts.hpp"

namespace render::cine::prep {

// Builds the frame in a fixed order: the camera goes first because focus and lights need what it
// returns, and the looks then complete its forward vector. The scene is mutable because the focus
// memory and light envelopes advance here. write_lights supplies cnt[0], the other counts follow.
FramePrep prep_camera_and_lights(CineScene& scene, const core::features::MusicFrame& music, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t supersample, const std::optional<Mat4>& previous,
                                 bool taa) {
  FramePrep out;
  FrameU& frame = out.frame;
  const FrameCamera camera = write_camera(frame, scene, music, width, height, previous, taa);
  write_looks(frame, scene, music, taa);
  write_focus(frame, scene, music, camera, previous.has_value());
  write_lights(frame, scene, music, camera);
  frame.cnt[1] = scene.wire_glow_blur;
  frame.cnt[2] = static_cast<float>(supersample);
  frame.cnt[3] = static_cast<float>(scene.emitter_count);
  out.vp_nj = frame.vp_nj;
  return out;
}

}  // namespace render::cine::prep
