// The camera part of the frame uniform: pose, lens, shutter and jitter.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/frame_parts.hpp"

namespace render::cine::prep {
namespace {

// Derives the camera matrices of a frame from the scene's pose: unjittered, jittered, its inverse,
// the previous one and a shutter one from slightly earlier. Both poses pass through lens_pose, so
// lens and framing apply alike to each and their difference is camera movement alone. write_camera
// also packs time, resolution and audio levels into the frame, and returns the pose data that the
// focus and light steps build on.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

// The clamp to 5..150 degrees keeps the tangent positive and finite, since it would blow up as the
// full angle nears 180.
float half_fov_tan(float fov_deg) { return std::tan(0.5f * std::clamp(fov_deg, 5.0f, 150.0f) * kRadiansPerDegree); }

// The lens replaces the pose's field of view; keeping the framing moves the
// eye along the line to the target so the subject keeps its size.
void apply_lens(CameraPose& pose, const core::scene::Camera& rig, float aspect) {
  if (!rig.lens) return;
  const float lens_fov = rig.lens->fov(aspect);
  if (rig.lens->keep_framing) {
    // A pose of 90 degrees has a half tangent of 1; a lens of about 53.13 degrees has 0.5, so k is
    // 2 and the eye backs off to twice its distance from the target. This must read pose.fov
    // before the lens value replaces it below.
    const float k = half_fov_tan(pose.fov) / std::tan(0.5f * lens_fov * kRadiansPerDegree);
    pose.eye = pose.target + (pose.eye - pose.target) * k;
  }
  pose.fov = lens_fov;
}

CameraPose lens_pose(const CineScene& scene, float time, float beat, float kick, float aspect) {
  CameraPose pose = face_slot_pose(scene, time, beat, kick);
  apply_lens(pose, camera_rig_of(scene), aspect);
  return pose;
}

Mat4 matrix_of(const CameraPose& pose, float aspect) {
  return view_projection(pose.eye, pose.target, aspect, pose.fov, pose.roll);
}

// Mirrors the digits of `i` about the radix point. In base 2, 6 is 110, which becomes 0.011, or 0
// + 0.25 + 0.125 = 0.375.
float radical_inverse(std::uint32_t i, std::uint32_t base) {
  float f = 1.0f;
  float r = 0.0f;
  while (i > 0) {
    f /= static_cast<float>(base);
    r += f * static_cast<float>(i % base);
    i /= base;
  }
  return r;
}

// `n` as an unsigned 32-bit index: negatives and NaN as 0, saturating.
std::uint32_t frame_index(float n) {
  // Written as a negated comparison so that NaN, which fails every ordering test, also lands on 0.
  if (!(n > 0.0f)) return 0;
  // Converting a float of 2^32 or more to a 32-bit integer is undefined, hence the test before the
  // cast.
  if (n >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::array<float, 2> halton_jitter(float n) {
  // The index runs 1..16 and then repeats; 0 is skipped because its radical inverse is 0 in both
  // bases. Frame 0 gives {0.5, 1/3}.
  const std::uint32_t i = frame_index(n) % 16 + 1;
  return {radical_inverse(i, 2), radical_inverse(i, 3)};
}

FrameCamera write_camera(FrameU& frame, const CineScene& scene, const core::features::MusicFrame& music,
                         std::uint32_t width, std::uint32_t height, const std::optional<Mat4>& previous, bool taa) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float aspect = w / std::max(h, 1.0f);
  const float time = music.time_s;
  const CameraPose pose = lens_pose(scene, time, music.beat, music.kick, aspect);
  frame.vp_nj = matrix_of(pose, aspect);

  // The shutter camera one 60 Hz frame earlier, unless a cut lies between.
  const float earlier_beat = music.beat - kFrameSeconds * std::max(music.tempo_bpm, 1.0f) / 60.0f;
  const CameraPose earlier = lens_pose(scene, time - kFrameSeconds, earlier_beat, music.kick, aspect);
  frame.shut_vp = earlier.shot == pose.shot ? matrix_of(earlier, aspect) : frame.vp_nj;

  const float n = std::floor(60.0f * time);
  float jx = 0.0f;
  float jy = 0.0f;
  if (taa) {
    const auto [hx, hy] = halton_jitter(n);
    // Clip space is 2 wide, so 2 / w is one pixel and the centred offset stays within half a pixel
    // either way.
    jx = 2.0f * (hx - 0.5f) / w;
    jy = 2.0f * (hy - 0.5f) / h;
  }
  Mat4 jitter;
  for (int i = 0; i < 4; ++i) jitter.c[i][i] = 1.0f;
  // In the translation column the offset is multiplied by clip w, so after the perspective divide
  // each point shifts by the same amount at any depth.
  jitter.c[3][0] = jx;
  jitter.c[3][1] = jy;
  frame.vp = jitter * frame.vp_nj;
  // With no previous matrix the current one stands in, which yields no camera motion.
  frame.prev_vp = previous.value_or(frame.vp_nj);
  frame.inv_vp = frame::math::inverse(frame.vp);

  const Vec3 fwd = frame::math::normalize_or(pose.target - pose.eye, {0.0f, 0.0f, -1.0f});
  frame.eye = {pose.eye.x, pose.eye.y, pose.eye.z, time};
  frame.res = {w, h, 1.0f / w, 1.0f / h};
  frame.jit = {jx, jy, n, music.beat};
  frame.au = {music.kick, music.bass, music.energy, music.high};
  frame.au2 = {music.mid, music.onset, music.beat_level, music.bar - std::trunc(music.bar)};
  frame.cam = {kCameraNear, kCameraFar, half_fov_tan(pose.fov), aspect};
  // write_post later stores its own value in the fourth component, so this has to run before it.
  frame.fwd = {fwd.x, fwd.y, fwd.z, 0.0f};
  return {pose.eye, pose.target, fwd, pose.fov, aspect, pose.shot};
}

}  // namespace render::cine::prep
