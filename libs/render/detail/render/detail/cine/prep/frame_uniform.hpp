#pragma once
// The frame uniform every cinematic program reads: the camera, lens and
// jitter, the music levels, the sky, fog, floor and post settings, the
// focus and the lights with the one shadow map.
#include <cstdint>
#include <optional>

#include "core/music_frame.hpp"
#include "render/detail/cine/prep/camera_matrices.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::prep {

struct FramePrep {
  FrameU frame;
  Mat4 vp_nj;  // the unjittered view-projection, the next frame's previous
};

// The uniform of one frame of `width` × `height` internal pixels (the
// supersample factor applied already). `previous` is the `vp_nj` of the last
// rendered frame, none after a jump in time. Updates the focus memory and
// the light envelopes. `fog2.w` and `flr2.w` are left 0 for the driver.
FramePrep prep_camera_and_lights(CineScene& scene, const core::features::MusicFrame& music, std::uint32_t width,
                                 std::uint32_t height, std::uint32_t supersample, const std::optional<Mat4>& previous,
                                 bool taa);

}  // namespace render::cine::prep
