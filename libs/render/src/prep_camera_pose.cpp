// Shot and rig poses of the cinematic camera.
#include "render/prep/camera_pose.hpp"

#include <cmath>

#include "core/rig.hpp"

namespace render::visuals::prep {
namespace {

using frame::math::vec3;

// Each axis is a sine of its own rate and phase, so the axes do not move in step. The values stay
// within -1 and 1 and depend on time alone, which makes the shake repeatable.
Vec3 shake_at(float time) {
  return {std::sin(37.1f * time), std::sin(29.3f * time + 1.0f), std::sin(41.7f * time + 2.0f)};
}

}  // namespace

// The reference points into the scene when it has a rig, so it must not outlive that scene.
const core::scene::Camera& camera_rig_of(const CineScene& scene) {
  static const core::scene::Camera kDefaultRig;
  return scene.camera_rig ? *scene.camera_rig : kDefaultRig;
}

RigPose rig_camera_pose(const CineScene& scene, float time, float beat, float shake_gain) {
  const core::scene::Camera& rig = camera_rig_of(scene);
  const core::rig::CameraPose pose = core::rig::pose(rig, scene.scene_seed, time, beat);
  const bool travels = rig.mode == core::scene::CameraMode::Fly && scene.world_director;
  const Vec3 back{0.0f, 0.0f, travels ? scene.world_travel : 0.0f};
  // The travel is taken from eye and target alike, which moves the camera without turning it. The
  // shake goes to the eye alone.
  return {vec3(pose.position) + shake_at(time) * (shake_gain * rig.shake) - back, vec3(pose.target) - back};
}

// A shot active at this beat wins over the free rig, which supplies the pose otherwise, with no
// roll and index 0.
CameraPose face_slot_pose(const CineScene& scene, float time, float beat, float kick) {
  const core::scene::Camera& rig = camera_rig_of(scene);
  if (const std::optional<core::rig::ShotPose> shot = core::rig::shot(rig, beat)) {
    CameraPose pose{vec3(shot->position), vec3(shot->target), shot->fov, shot->roll, shot->index};
    if (rig.mode == core::scene::CameraMode::Handheld) {
      // The sway grows with the distance to the target: at distance 10 each axis moves by at most
      // 0.01 * 10 * 1.5 = 0.15.
      const float dist = frame::math::length(pose.target - pose.eye);
      pose.eye.x += 0.01f * dist * (std::sin(0.37f * time) + 0.5f * std::sin(0.91f * time + 1.0f));
      pose.eye.y += 0.01f * dist * (std::sin(0.29f * time + 2.0f) + 0.5f * std::sin(0.83f * time));
    }
    pose.eye = pose.eye + shake_at(time) * (kick * rig.shake);
    return pose;
  }
  const RigPose free = rig_camera_pose(scene, time, beat, kick);
  return {free.eye, free.target, rig.fov, 0.0f, 0};
}

}  // namespace render::visuals::prep
