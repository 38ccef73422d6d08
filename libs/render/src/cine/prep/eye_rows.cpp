/*
 * Turns the gaze, blink and pupil values of a moment into two shader rows per pair of eyes.
 * write_eye_rows walks the pairs that the face rows registered, so it has to run after them and
 * with their model rows already in the list. For each pair it gathers the face, the head pose and
 * the camera, and eye_pair_rows combines the gaze parts into one target point, aims both eyes at
 * it and blends them towards the camera during a lock. Lengths are divided by the item's scale on
 * the way into a row.
 */
#include "render/detail/cine/prep/eye_rows.hpp"

#include <algorithm>
#include <cmath>

#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/rig_point.hpp"
#include "render/detail/wire/motion.hpp"

namespace render::cine::prep {
namespace {

using core::eyes::EyeFit;
using core::eyes::EyesLook;
namespace math = frame::math;

constexpr float kDegrees = 57.29578f;
constexpr Vec3 kAhead{0.0f, 0.0f, 1.0f};

Vec3 direction_of(Angles degrees) {
  const float h = degrees[0] * math::kRadiansPerDegree, v = degrees[1] * math::kRadiansPerDegree;
  return {std::sin(h) * std::cos(v), std::sin(v), std::cos(h) * std::cos(v)};
}

// Returns radians, while direction_of takes degrees; callers convert between the two.
Angles angles_of(Vec3 dir) { return {std::atan2(dir.x, dir.z), std::asin(std::clamp(dir.y, -1.0f, 1.0f))}; }

Vec4 linear_colour(const std::array<float, 3>& c, float w) {
  const auto channel = [](float v) { return std::pow(std::clamp(v, 0.0f, 1.0f), 2.2f); };
  return {channel(c[0]), channel(c[1]), channel(c[2]), w};
}

// How much of the lock the camera catches: none once it is more than 35°
// off the eyes' straight ahead.
float lock_share(float amount, Vec3 camera, Vec3 mid) {
  const Vec3 n = math::normalize_or(camera - mid, {});
  // A camera exactly at the midpoint has no direction and counts as straight ahead, which keeps
  // the full share.
  const Angles a = math::dot(n, n) > 0.0f ? angles_of(n) : Angles{};
  const float reach = std::max(std::abs(a[0]), std::abs(a[1])) * kDegrees;
  // Full up to 30°, then fading: at 32° the step is about 0.32, leaving 68% of the amount.
  return amount * (1.0f - smootherstep01((reach - 30.0f) / 5.0f));
}

ElemU eye_row(const EyeFace& f, const EyeFit& fit, Vec3 centre, Angles gaze, float closure, float pupil, float v) {
  const EyesLook& e = f.eyes;
  const float s = f.scale;
  const float r = e.radius;
  ElemU row;
  row.m = gaze_rotation(gaze[0], gaze[1]);
  const Vec3 at = (centre - f.centre) * (1.0f / s);
  row.a = {at.x, at.y, at.z, r / s};
  row.b = {fit.iris_radius / s, pupil, std::clamp(e.cornea, 0.0f, 1.5f), static_cast<float>(f.model_row)};
  row.c = linear_colour(fit.color, std::max(e.depth, 0.0f));
  row.d = {(fit.inner[0] - centre.x) / s, (fit.inner[1] - centre.y) / s, (fit.outer[0] - centre.x) / s,
           (fit.outer[1] - centre.y) / s};
  // The last value is the height the lids move with the gaze: the eye radius times the sine of the
  // pitch, scaled by lid_follow.
  row.e = {fit.lids[0] / s, fit.lids[1] / s, closure, e.lid_follow * r * std::sin(v * math::kRadiansPerDegree) / s};
  row.f = linear_colour(e.sclera.value_or(std::array<float, 3>{0.92f, 0.89f, 0.86f}), std::max(e.veins, 0.0f));
  row.g = {std::clamp(e.wet_roughness, 0.01f, 1.0f), std::max(e.wet, 0.0f), std::max(e.env, 0.0f),
           std::clamp(e.limbus, 0.0f, 1.0f)};
  row.h = {e.lid_band / s, e.socket ? 1.0f : 0.0f, 0.0f, std::clamp(e.ao, 0.0f, 1.0f)};
  // The 1 marks that a uv is present.
  if (fit.uv) row.i = {(*fit.uv)[0], (*fit.uv)[1], 1.0f, 0.0f};
  // Multiplied by the scale where the lengths are divided: one row unit spans s source units, so a
  // change per unit grows by s.
  row.j = {fit.uv_x[0] * s, fit.uv_x[1] * s, fit.uv_y[0] * s, fit.uv_y[1] * s};
  return row;
}

}  // namespace

Vec3 eyeball_centre(const EyesLook& eyes, const EyeFit& fit) {
  const float r = eyes.radius;
  // Keeping the iris under 0.9 of the radius, and the corneal sphere at least 1% wider than the
  // iris, keeps both square roots below positive.
  const float ir = std::min(fit.iris_radius, 0.9f * r);
  const float big = std::max(0.65f * r, 1.01f * ir);
  // Front of a smaller sphere that meets the eyeball along the iris edge. With r = 12 and an iris
  // of 6, big is 7.8 and the apex 7.8 + 10.39 - 4.98 = 13.21.
  const float apex = big + std::sqrt(r * r - ir * ir) - std::sqrt(big * big - ir * ir);
  const float depth = r + std::clamp(eyes.cornea, 0.0f, 1.5f) * (apex - r);
  return math::vec3(fit.iris) - Vec3{0.0f, 0.0f, depth - eyes.proud};
}

// Takes radians. The third column is the direction for that yaw and pitch, so the matrix turns +z
// onto the gaze.
Mat4 gaze_rotation(float yaw, float pitch) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  return Mat4{{{{cy, 0.0f, -sy, 0.0f}, {-sy * sp, cp, -cy * sp, 0.0f}, {sy * cp, sp, cy * cp, 0.0f}, {0, 0, 0, 1}}}};
}

std::array<ElemU, 2> eye_pair_rows(const EyeFace& f, const HeadPath& head, const EyeMoment& moment) {
  const EyesLook& e = f.eyes;
  const float t = moment.time;
  const HeadLead led = head_led(head, head_moves(f.face), e, t);
  const Angles glance = glance_offset(e, t);
  const Angles micro = micro_offset(e, t);
  const CameraLock lock = camera_lock(e, t);
  // Needs the shift from head_led and the end time from camera_lock, so both must run first.
  const float closure = eye_blink_at(e, led.shift, lock.locked, t, lock.time);
  const float pupil = pupil_at(e, t);
  const float a = lock.amount;
  // The head's own pose is subtracted because the row's angles are relative to the head. A lock
  // fades the glance out but keeps the micro movement, so locked eyes still look alive.
  const float h = std::clamp(led.offset[0] - moment.head[0] + (1.0f - a) * glance[0] + micro[0], -32.0f, 32.0f);
  const float v = std::clamp(led.offset[1] - moment.head[1] + (1.0f - a) * glance[1] + micro[1], -25.0f, 25.0f);

  const std::array<Vec3, 2> centres{eyeball_centre(e, e.left), eyeball_centre(e, e.right)};
  const Vec3 mid = (centres[0] + centres[1]) * 0.5f;
  // Both eyes aim at one point, so they converge more the nearer the target is.
  const Vec3 target = mid + direction_of({h, v}) * std::max(e.target, 0.1f);
  float share = 0.0f;
  // Taken once from the midpoint so both eyes blend by the same share. Without a camera it stays
  // 0, which also guards the dereference in the loop.
  if (a > 0.0f && moment.camera) share = lock_share(a, rig_point(f.row, f.centre, f.scale, *moment.camera, mid), mid);

  std::array<ElemU, 2> rows;
  for (std::size_t i = 0; i < 2; ++i) {
    const Vec3 centre = centres[i];
    Vec3 dir = math::normalize_or(target - centre, kAhead);
    if (a > 0.0f && share > 0.0f) {
      const Vec3 q = rig_point(f.row, f.centre, f.scale, *moment.camera, centre);
      const Angles c = angles_of(math::normalize_or(q - centre, kAhead));
      const float turn = 0.3f * math::kRadiansPerDegree;
      // c is in radians, so the micro offset is turned into radians before it is added, at 0.3°
      // per unit, and the sum goes back to degrees.
      const Vec3 toward = direction_of({(c[0] + turn * micro[0]) * kDegrees, (c[1] + turn * micro[1]) * kDegrees});
      dir = math::normalize_or(dir * (1.0f - share) + toward * share, toward);
    }
    rows[i] = eye_row(f, i == 0 ? e.left : e.right, centre, angles_of(dir), closure, pupil, v);
  }
  return rows;
}

void write_eye_rows(std::vector<ElemU>& rows, const CineScene& scene, const core::features::MusicFrame& music) {
  if (scene.eye_pairs.empty()) return;
  const std::optional<Vec3> camera = face_slot_pose(scene, music.time_s, music.beat, music.kick).eye;
  for (const EyePair& pair : scene.eye_pairs) {
    const ModelItem& item = scene.model_items[pair.item];
    const core::scene::FaceLook* face = face_model_look(item);
    const EyesLook* eyes = eyes_look_of(item);
    if (!face || !eyes) continue;
    const bool scaled = item.scale > 0.0f;
    // A copy, since the insert below may reallocate the vector and leave a reference dangling.
    const ElemU model = rows[pair.model_row];
    // An item without a positive scale is taken as placed at the origin with scale 1, which avoids
    // dividing by zero.
    const EyeFace f{*face, *eyes, scaled ? math::vec3(item.centre) : Vec3{}, scaled ? item.scale : 1.0f,
                    pair.model_row, model};
    const wire::HeadPose pose = wire::head_pose(*face, music);
    const EyeMoment moment{music.time_s, {pose.yaw * kDegrees, pose.pitch * kDegrees}, camera};
    const auto pair_rows = eye_pair_rows(f, head_path(*face, music.tempo_bpm), moment);
    // Two rows per pair, in the order of eye_pairs, which is the order the face rows count pairs
    // in.
    rows.insert(rows.end(), pair_rows.begin(), pair_rows.end());
  }
}

}  // namespace render::cine::prep
