// Shot and rig poses of the cinematic camera.
#include "render/detail/cine/prep/camera_pose.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "core/fx_states.hpp"
#include "core/rig.hpp"
#include "render/detail/cine/prep/face_effects.hpp"
#include "render/detail/cine/prep/motion.hpp"

namespace render::cine::prep {
namespace {

using frame::math::vec3;
namespace math = frame::math;

// The shortest shot the camera's own list plays, in bars.
constexpr float kShortestShotBars = 0.25f;

// Each axis stays within -1 to 1 and depends on time alone, so the same time always gives the same
// offset.
Vec3 shake_at(float time) {
  return {std::sin(37.1f * time), std::sin(29.3f * time + 1.0f), std::sin(41.7f * time + 2.0f)};
}

Vec3 toward_target(const CameraPose& pose) {
  return math::normalize_or(pose.target - pose.eye, {0.0f, 0.0f, -1.0f});
}

CameraPose of_shot(const core::rig::ShotPose& shot) {
  return {vec3(shot.position), vec3(shot.target), shot.fov, shot.roll, shot.index};
}

// The running or forced shot with the handheld sway and the kick's shake.
CameraPose shot_path(const core::scene::Camera& rig, CameraPose pose, float time, float kick) {
  if (rig.mode == core::scene::CameraMode::Handheld) {
    const float dist = math::length(pose.target - pose.eye);
    // The sway grows with the distance to the target, so it looks equally strong in near and far
    // shots. It peaks below 1.5% of that distance, 0.15 units at distance 10, and leaves the
    // target still.
    pose.eye.x += 0.01f * dist * (std::sin(0.37f * time) + 0.5f * std::sin(0.91f * time + 1.0f));
    pose.eye.y += 0.01f * dist * (std::sin(0.29f * time + 2.0f) + 0.5f * std::sin(0.83f * time));
  }
  pose.eye = pose.eye + shake_at(time) * (kick * rig.shake);
  return pose;
}

// The camera channel of the first face model whose effects run.
std::optional<core::fx_channels::ChannelState> face_trick_source(const CineScene& scene, float beat) {
  const std::optional<LeadingFace> lead = leading_face(scene, beat);
  if (!lead) return std::nullopt;
  const core::fx_channels::ChannelState* camera = lead->active.channel(core::fx_channels::Channel::Camera);
  // A silent camera channel counts as no source, which lets the callers fall back to the runway.
  if (camera && camera->level > 0.0f) return *camera;
  return std::nullopt;
}

// Needs scene.runway to be set. The drive is computed anew from a clock that carries only the
// beat, so the result does not depend on scene.runway_drive.
std::optional<core::fx_channels::ChannelState> runway_trick_source(const CineScene& scene, float beat) {
  core::features::MusicFrame clock;
  clock.beat = beat;
  return runway_drive_values(*scene.runway, scene.scene_seed, clock, scene.forced, scene.runway_drive_input).camera;
}

// The runway's push toward the target on every bar start, decaying over the bar.
float downbeat_push(const core::runway::Runway& runway, float beat) {
  const float bars = std::max(beat, 0.0f) / 4.0f;
  // The push is full on the bar line and down to about 8% one beat later, exp(-2.5). Beats before
  // zero count as a bar start.
  return std::exp(-10.0f * (bars - std::floor(bars))) * runway.react.downbeat_push;
}

// Uses the same field of view limits as view_projection, so apply_kick compensates for the angle
// that is really drawn.
float half_tan(float fov) { return std::tan(0.5f * std::clamp(fov, 5.0f, 150.0f) * std::numbers::pi_v<float> / 180.0f); }

void apply_trick(const CineScene& scene, const core::fx_channels::ChannelState& source, float beat, CameraPose& pose) {
  // The trick is given the field of view as it stands before the scaling further down.
  const core::fx_channels::CameraTrick trick = core::fx_channels::camera_trick(source, beat, pose.fov);
  const Vec3 v = pose.eye - pose.target;
  // A positive yaw turns +z toward +x.
  const float c = std::cos(trick.yaw), s = std::sin(trick.yaw);
  // The eye orbits the target at its own height before the scaling: a quarter turn takes the
  // offset (0, 0, 5) to (5, 0, 0), which the runway limit then cuts to x = 1.
  Vec3 offset = Vec3{c * v.x + s * v.z, v.y, -s * v.x + c * v.z} * trick.distance;
  if (scene.runway) offset.x = std::clamp(offset.x, -1.0f, 1.0f);  // the runway keeps its lane in view
  pose.eye = pose.target + offset;
  pose.fov *= trick.fov;
  pose.roll = 0.0f;  // the channel's tricks do not roll
}

void apply_kick(const CameraKick& kick, CameraPose& pose) {
  if (kick.push == 0.0f && kick.squeeze == 0.0f && kick.roll == 0.0f) return;
  const float q = std::clamp(kick.squeeze, 0.0f, 1.0f);
  const float narrowed = pose.fov * (1.0f - 0.55f * q);
  // Pulls the eye back as the lens narrows, so a subject 8 units away keeps its size. A full
  // squeeze from 60 to 27 degrees multiplies that distance by about 2.4, a retreat of about 11.2
  // units.
  pose.eye = pose.eye + toward_target(pose) * (kick.push - 8.0f * (half_tan(pose.fov) / half_tan(narrowed) - 1.0f));
  pose.fov = narrowed;
  pose.roll += kick.roll;
}

// The shot a world's cut asks for (a march world's preset), played from the
// beat it began at over its bars; its number turns over at that beat, so
// the frame across it reads as a cut.
std::optional<core::rig::ShotPose> world_shot(const CineScene& scene, const core::scene::Camera& rig, float beat) {
  const drive::WorldOverride& cut = scene.world_override;
  const std::optional<core::scene::Shot> shot = drive::shot_of(cut);
  if (!shot) return std::nullopt;
  // A shot without a length of its own takes the rig's, held to the minimum so the division below
  // never meets zero. A two-bar shot begun at beat 16 is at 0.5 on beat 20.
  const float bars = shot->bars > 0.0f ? shot->bars : std::max(rig.shot_bars, kShortestShotBars);
  const float progress = std::clamp((beat - cut.start_beat) / (4.0f * bars), 0.0f, 1.0f);
  // Flipping the lowest bit gives beats before the start a different number from those after it.
  const std::uint32_t number = std::bit_cast<std::uint32_t>(cut.start_beat) ^ (cut.start_beat > beat ? 1u : 0u);
  return core::rig::shot_pose(rig, *shot, number, progress);
}

}  // namespace

const core::scene::Camera& camera_rig_of(const CineScene& scene) {
  // Static, so the returned reference outlives the call.
  static const core::scene::Camera kDefaultRig;
  return scene.camera_rig ? *scene.camera_rig : kDefaultRig;
}

RigPose rig_camera_pose(const CineScene& scene, float time, float beat, float shake_gain) {
  const core::scene::Camera& rig = camera_rig_of(scene);
  const core::rig::CameraPose pose = core::rig::pose(rig, scene.scene_seed, time, beat);
  const bool travels = rig.mode == core::scene::CameraMode::Fly && scene.world_director;
  // Eye and target shift by the same amount, so the travel leaves the view direction unchanged.
  const Vec3 back{0.0f, 0.0f, travels ? scene.world_travel : 0.0f};
  return {vec3(pose.position) + shake_at(time) * (shake_gain * rig.shake) - back, vec3(pose.target) - back};
}

// A forced shot wins over a world's cut, and that over the rig's own list. The forced one is held
// at progress 0, and its number flips at switch_beat just as a world shot's does at its start.
std::optional<core::rig::ShotPose> running_shot(const CineScene& scene, float beat) {
  const core::scene::Camera& rig = camera_rig_of(scene);
  if (scene.forced_shot) {
    const ForcedShot& forced = *scene.forced_shot;
    const std::uint32_t number = forced.serial ^ (forced.switch_beat > beat ? 1u : 0u);
    return core::rig::shot_pose(rig, forced.shot, number, 0.0f);
  }
  if (std::optional<core::rig::ShotPose> shot = world_shot(scene, rig, beat)) return shot;
  return core::rig::shot(rig, beat);
}

CameraPose face_slot_pose(const CineScene& scene, float time, float beat, float kick) {
  const core::scene::Camera& rig = camera_rig_of(scene);
  // A running shot returns here, so it gets neither the channel's tricks nor the camera kick.
  if (const std::optional<core::rig::ShotPose> shot = running_shot(scene, beat))
    return shot_path(rig, of_shot(*shot), time, kick);

  const RigPose free = rig_camera_pose(scene, time, beat, kick);
  CameraPose pose{free.eye, free.target, rig.fov, 0.0f, 0};
  std::optional<core::fx_channels::ChannelState> source = face_trick_source(scene, beat);
  if (!source && scene.runway) {
    source = runway_trick_source(scene, beat);
    // The push comes before the trick, which orbits and scales whatever offset it finds.
    pose.eye = pose.eye + toward_target(pose) * downbeat_push(*scene.runway, beat);
  }
  if (source) apply_trick(scene, *source, beat, pose);
  // Comes last because apply_trick sets the roll to zero and would wipe out the kick's.
  apply_kick(scene.camera_kick, pose);
  return pose;
}

// Follows the same order of sources as face_slot_pose, face first and then runway; change the two
// together. It does not check for a running shot.
std::optional<core::fx_channels::ChannelState> camera_channel(const CineScene& scene, float beat) {
  std::optional<core::fx_channels::ChannelState> source = face_trick_source(scene, beat);
  if (!source && scene.runway) source = runway_trick_source(scene, beat);
  return source;
}

}  // namespace render::cine::prep
