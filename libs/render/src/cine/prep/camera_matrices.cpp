// View-projection and shadow map matrices of the cinematic frame.
#include "render/detail/cine/prep/camera_matrices.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace render::cine::prep {
namespace {

using frame::math::look_to;
using frame::math::normalize_or;
using frame::math::perspective;

constexpr float kShadowNear = 0.1f;
constexpr float kShadowFar = 400.0f;
constexpr float kSunBack = 150.0f;  // the sun's eye stands this far behind the centre
constexpr float kCasterPadding = 1.3f;


// `x` to the nearest multiple of `step`, halves away from zero.
float snap(float x, float step) { return std::round(x / step) * step; }

// The orthographic projection around the view-space point `v`: x and y
// within `half` of it, depth from an eye 150 units behind it.
Mat4 ortho_around(Vec3 v, float half) {
  // View space looks down -z, so depth 0 falls 149.9 units from the point toward the sun and depth
  // 1 falls 250 units beyond it; the point itself lands near 0.375.
  const float range = kShadowFar - kShadowNear;
  Mat4 m;
  m.c[0] = {1.0f / half, 0.0f, 0.0f, 0.0f};
  m.c[1] = {0.0f, 1.0f / half, 0.0f, 0.0f};
  m.c[2] = {0.0f, 0.0f, -1.0f / range, 0.0f};
  m.c[3] = {-v.x / half, -v.y / half, (v.z + kSunBack - kShadowNear) / range, 1.0f};
  return m;
}

// The eye stays at the origin, so the view depends on the direction alone and a moving centre only
// shifts the projection.
Mat4 sun_view(Vec3 dir) {
  const Vec3 d = normalize_or(dir, {0.0f, -1.0f, 0.0f});
  return look_to({}, d, up_for(d));
}

}  // namespace

// Near the vertical, +y would be almost parallel to the view direction and give no usable side
// vector, so +z takes over. The 0.99 threshold expects a unit vector.
Vec3 up_for(Vec3 dir) { return std::abs(dir.y) > 0.99f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f}; }

Mat4 view_projection(Vec3 eye, Vec3 target, float aspect, float fov_deg, float roll) {
  const Vec3 dir = normalize_or(target - eye, {0.0f, 0.0f, -1.0f});
  const float fov = std::clamp(fov_deg, 5.0f, 150.0f) * (std::numbers::pi_v<float> / 180.0f);
  Mat4 projection = perspective(fov, aspect, kCameraNear, kCameraFar);
  const float fx = projection.c[0][0];
  const float fy = projection.c[1][1];
  projection.c[0] = {fx * std::cos(roll), fx * std::sin(roll), 0.0f, 0.0f};
  projection.c[1] = {-fy * std::sin(roll), fy * std::cos(roll), 0.0f, 0.0f};
  return projection * look_to(eye, dir, up_for(dir));
}

// Rounds up to the next power 2^(k/8), so small changes of x mostly leave the result alone: 13
// gives 2^3.75, about 13.45. The lower bound keeps log2 finite for zero and negative input.
float eighth_octave_ceil(float x) { return std::exp2(std::ceil(8.0f * std::log2(std::max(x, 0.0001f))) / 8.0f); }

Mat4 sun_shadow_matrix(Vec3 dir, const CasterSphere& sphere, float resolution) {
  const float half = eighth_octave_ceil(kCasterPadding * sphere.radius);
  // World size of one shadow texel. Snapping the centre to it moves the map in whole texels, which
  // keeps shadow edges from crawling as the sphere drifts; this relies on half being stepped too.
  const float texel = 2.0f * half / resolution;
  const Mat4 view = sun_view(dir);
  const Vec3 v = frame::math::transform_point(view, sphere.centre);
  return ortho_around({snap(v.x, texel), snap(v.y, texel), snap(v.z, texel)}, half) * view;
}

Mat4 sun_box(Vec3 dir, Vec3 centre, float half) {
  const Mat4 view = sun_view(dir);
  return ortho_around(frame::math::transform_point(view, centre), half) * view;
}

std::optional<Mat4> spot_shadow_matrix(Vec3 position, const CasterSphere& sphere, float resolution) {
  const float r = kCasterPadding * sphere.radius;
  const Vec3 to = sphere.centre - position;
  const float d = frame::math::length(to);
  // The light must stand clearly outside the padded sphere. This also keeps r / d below 1 for asin
  // and rules out dividing by a zero distance.
  if (!std::isfinite(d) || 1.05f * r >= d) return std::nullopt;
  const float fov = std::min(eighth_octave_ceil(2.0f * std::asin(r / d)), 2.8f);
  const float step = fov / resolution;
  // Yaw 0 looks down -z and grows toward +x; dir below is the exact inverse. Both angles move in
  // steps of fov / resolution, so a small drift of the sphere leaves the matrix unchanged.
  const float yaw = snap(std::atan2(to.x / d, -to.z / d), step);
  const float pitch = snap(std::asin(std::clamp(to.y / d, -1.0f, 1.0f)), step);
  const Vec3 dir{std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
  // Near stays in front of the sphere: d = 20 and r = 4 give 0.5 * 8 = 4, and far becomes 300
  // because 36 rounds up to less than that.
  const float near = std::max(0.5f * eighth_octave_ceil((d - r) / 2.0f), 0.1f);
  const float far = std::max(eighth_octave_ceil(4.0f * r + d), 300.0f);
  return perspective(fov, 1.0f, near, far) * look_to(position, dir, up_for(dir));
}

}  // namespace render::cine::prep
