#pragma once
// The camera of a classic frame and the frame uniform the scene shaders read.
// Both are pure functions of the plan, the music clock and the target size,
// so a frame rendered headless matches the live one.
#include <cstdint>

#include "core/music_frame.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/frame/prep.hpp"
#include "render/detail/records.hpp"

namespace render::frame {

struct CameraState {
  math::Mat4 view_proj;  // projection × view
  math::Vec3 eye;        // shake included
  math::Vec3 fwd;        // unit axes
  math::Vec3 right;
  math::Vec3 up;
  float tan_half_fov = 0.0f;  // of the vertical field of view
};

// The camera for an output of width / height `aspect`.
CameraState compute_scene_camera(const PreparedScene& plan, const core::features::MusicFrame& music,
                                 float aspect);

// The frame uniform for a `width` x `height` target drawn at supersampling `scale`.
Frame fill_frame_uniform(const PreparedScene& plan, const CameraState& camera,
                         const core::features::MusicFrame& music, std::uint32_t width, std::uint32_t height,
                         float scale);

}  // namespace render::frame
