#pragma once
// The cinematic camera's view-projection and the shadow map matrices of a
// sun, point or spot light, fitted around the shadow caster's sphere and
// quantised so the map does not shimmer as the caster moves.
#include <optional>

#include "render/detail/frame/math.hpp"

namespace render::cine::prep {

using frame::math::Mat4;
using frame::math::Vec3;

// The camera's depth range.
inline constexpr float kCameraNear = 0.1f;
inline constexpr float kCameraFar = 600.0f;

// The bounding sphere of the shadow caster.
struct CasterSphere {
  Vec3 centre;
  float radius = 0.0f;
};

// Up for a view along the unit direction `dir`: +y, or +z when the view is
// within about 8 degrees of vertical.
Vec3 up_for(Vec3 dir);

// Projection × view from `eye` toward `target`: a vertical field of view of
// `fov_deg` (held within 5 to 150 degrees), near 0.1, far 600, the
// projected x and y turned by `roll` radians.
Mat4 view_projection(Vec3 eye, Vec3 target, float aspect, float fov_deg, float roll);

// `x` rounded up to a whole power of 2^(1/8), from at least 0.0001.
float eighth_octave_ceil(float x);

// The orthographic map of a sun shining along `dir` over `sphere`, at
// `resolution` texels a side: its size steps in eighths of an octave and its
// centre snaps to whole texels.
Mat4 sun_shadow_matrix(Vec3 dir, const CasterSphere& sphere, float resolution);

// The orthographic map of a sun along `dir` of half size `half` centred on
// `centre`, the eye 150 units behind it, near 0.1, far 400.
Mat4 sun_box(Vec3 dir, Vec3 centre, float half);

// The perspective map from `position` onto `sphere`, its field of view and
// aim quantised; none when the light is inside (or nearly inside) the
// sphere's padding.
std::optional<Mat4> spot_shadow_matrix(Vec3 position, const CasterSphere& sphere, float resolution);

}  // namespace render::cine::prep
