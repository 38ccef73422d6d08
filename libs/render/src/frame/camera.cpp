// The classic frame's camera: its mode's position and direction, a per-beat
// shake on the kick, and the lens.
#include "render/detail/frame/camera.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "core/rig.hpp"
#include "core/splitmix.hpp"

namespace render::frame {
namespace {

namespace sc = core::scene;
using math::Vec3;

// The fallback handed to normalize_or, needed for instance when a static camera's eye sits exactly
// on its target.
constexpr Vec3 kLookAhead{0.0f, 0.0f, -1.0f};
// XORed into the scene seed so that the shake hashes with another key than element_seed, which
// uses the bare seed.
constexpr std::uint64_t kShakeSalt = 0x5348414B;
constexpr float kNear = 0.05f;

struct EyeAndDirection {
  Vec3 eye;
  Vec3 fwd;
};

// Orbit, Fly and Static are computed here from time and the camera record; the other modes leave
// the switch for the rig pose, which also follows the beat.
EyeAndDirection place(const PreparedScene& plan, float t, float beats) {
  const sc::Camera& camera = plan.scene.camera;
  switch (camera.mode) {
    case sc::CameraMode::Orbit: {
      const float a = t * camera.speed;
      const Vec3 eye{std::sin(a) * camera.distance, camera.height, std::cos(a) * camera.distance};
      return {eye, math::normalize_or(-eye, kLookAhead)};
    }
    case sc::CameraMode::Fly: {
      // The floor of 0.01 keeps the sway moving at zero or negative speed. The eye itself stays at
      // x = z = 0 and only the view direction drifts, by at most 0.12 radians of yaw.
      const float a = t * std::max(camera.speed, 0.01f);
      const float yaw = 0.12f * std::sin(a);
      // Tilts the view by 0.02 towards height zero: slightly down from above, slightly up from
      // below.
      const float sign = camera.height < 0.0f ? -1.0f : 1.0f;
      const float p = core::rig::pitch_tan(camera) + 0.04f * std::sin(0.71f * a) - 0.02f * sign;
      return {{0.0f, camera.height, 0.0f}, math::normalize_or({std::sin(yaw), p, -std::cos(yaw)}, kLookAhead)};
    }
    case sc::CameraMode::Static: {
      const Vec3 eye{0.0f, camera.height, camera.distance};
      return {eye, math::normalize_or(math::vec3(camera.target) - eye, kLookAhead)};
    }
    case sc::CameraMode::Crane:
    case sc::CameraMode::Dolly:
    case sc::CameraMode::Handheld:
      break;
  }
  const auto pose = core::rig::pose(camera, plan.scene.seed, t, beats);
  const Vec3 eye = math::vec3(pose.position);
  return {eye, math::normalize_or(math::vec3(pose.target) - eye, kLookAhead)};
}

// The shake offset: one random direction per beat, scaled by `amount`.
Vec3 shake(std::uint64_t seed, float beats, float amount, Vec3 right, Vec3 up, Vec3 fwd) {
  // Flooring holds one offset for a whole beat: beats 7.0 to 7.9 all hash key 7, and 8.0 jumps to
  // a new one. Negative beats share key 0.
  const auto b = base::saturate_cast<std::uint64_t>(std::floor(std::max(beats, 0.0f)));
  const std::uint64_t h = core::keyed_hash(seed ^ kShakeSalt, b);
  const float u1 = core::unit_float(core::stream_draw(h, 1));
  const float u2 = core::unit_float(core::stream_draw(h, 2));
  const float u3 = core::unit_float(core::stream_draw(h, 3));
  // Forward motion gets half the range of the sideways ones: a draw of 0.75 moves the eye 0.5
  // along right or up, but 0.25 along fwd.
  return amount * ((2.0f * u1 - 1.0f) * right + (2.0f * u2 - 1.0f) * up + (u3 - 0.5f) * fwd);
}

using math::with_w;

}  // namespace

CameraState compute_scene_camera(const PreparedScene& plan, const core::features::MusicFrame& music,
                                 float aspect) {
  const sc::Camera& camera = plan.scene.camera;
  auto [eye, fwd] = place(plan, music.time_s, music.beat);
  // Near the vertical, the cross product of fwd with the Y axis shrinks towards zero, so the Z
  // axis takes over as reference.
  const Vec3 reference_up = std::abs(fwd.y) > 0.99f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{0.0f, 1.0f, 0.0f};
  const Vec3 right = math::normalize_or(math::cross(fwd, reference_up), {1.0f, 0.0f, 0.0f});
  const Vec3 up = math::cross(right, fwd);
  const float amount = music.kick * camera.shake;
  // The shake comes after the basis is built, so it shifts the eye without turning the view.
  if (amount > 0.0f) eye = eye + shake(plan.scene.seed, music.beat, amount, right, up, fwd);

  // The clamp keeps the half angle between 2.5 and 85 degrees, where its tangent is positive and
  // finite.
  const float fov = std::clamp(camera.fov, 5.0f, 170.0f) * math::kRadiansPerDegree;
  // The far plane grows with the scene through the fog distance; a fog of 8 puts it at 82.
  const math::Mat4 projection = math::perspective(fov, aspect, kNear, 4.0f * plan.fog + 50.0f);
  return {.view_proj = projection * math::look_to(eye, fwd, up),
          .eye = eye,
          .fwd = fwd,
          .right = right,
          .up = up,
          .tan_half_fov = std::tan(0.5f * fov)};
}

Frame fill_frame_uniform(const PreparedScene& plan, const CameraState& camera,
                         const core::features::MusicFrame& music, std::uint32_t width, std::uint32_t height,
                         float scale) {
  auto palette = [&plan](std::size_t i) {
    return i < plan.colors.size() ? math::vec3(plan.colors[i]) : Vec3{1.0f, 1.0f, 1.0f};
  };
  const Vec3 p0 = palette(0);
  const Vec3 p1 = palette(1);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  Frame frame;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) frame.view_proj[col * 4 + row] = camera.view_proj.c[col][row];
  // The fourth lanes carry unrelated scalars: time here, then the half-angle tangent, the aspect
  // ratio and the fog distance below.
  frame.cam_pos = with_w(camera.eye, music.time_s);
  frame.cam_right = with_w(camera.right, 0.0f);
  frame.cam_up = with_w(camera.up, 0.0f);
  frame.cam_fwd = with_w(camera.fwd, camera.tan_half_fov);
  frame.bg_top = with_w(p0, 1.0f);
  const Vec3 horizon = 2.6f * p0 + 0.035f * p1 + Vec3{0.004f, 0.004f, 0.004f};
  // The floor of 1 avoids a division by zero for a target without height.
  frame.bg_horizon = with_w(horizon, w / std::max(h, 1.0f));
  frame.accent = with_w(p1, plan.fog);
  frame.light = {0.3478328f, 0.7950464f, 0.4969040f, 3.0f};
  frame.screen = {w, h, scale, 0.0f};
  return frame;
}

}  // namespace render::frame
