#pragma once
// The cinematic camera's pose for a moment: a forced or running shot of the
// rig, or the rig's free-running pose with the world travel, shake, tricks
// and kicks.
#include <cstdint>
#include <optional>

#include "core/fx_states.hpp"
#include "core/rig.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::prep {

struct CameraPose {
  Vec3 eye;
  Vec3 target;
  float fov = 60.0f;  // vertical, degrees
  float roll = 0.0f;  // radians
  std::uint32_t shot = 0;  // poses of different numbers lie across a cut
};

struct RigPose {
  Vec3 eye;
  Vec3 target;
};

// The scene's camera rig, or the default rig when the scene has none.
const core::scene::Camera& camera_rig_of(const CineScene& scene);

// The rig's pose at `time` and `beat`, carried along -z by the world
// director's travel in fly mode, its eye shaken by `shake_gain` · `shake`.
RigPose rig_camera_pose(const CineScene& scene, float time, float beat, float shake_gain);

// The shot the camera plays at `beat`: the director's forced shot, else a
// world's preset shot (the frame's world cut), else the rig's running shot;
// none while the camera runs free. Its look and exposure grade the frame.
std::optional<core::rig::ShotPose> running_shot(const CineScene& scene, float beat);

// The camera of the frame: the director's forced shot or the running shot
// (handheld drift, then the kick's shake); else the rig's pose shaken by the
// kick, pushed on the runway's downbeats, moved by the camera channel's trick
// and by the frame's camera kick.
CameraPose face_slot_pose(const CineScene& scene, float time, float beat, float kick);

// The camera channel that moves the free camera at `beat`: the first face
// model's whose effects run one, else the runway's; none when neither does.
std::optional<core::fx_channels::ChannelState> camera_channel(const CineScene& scene, float beat);

}  // namespace render::cine::prep
