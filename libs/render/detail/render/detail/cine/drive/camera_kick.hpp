#pragma once
// The camera kick of a frame: while a camera channel runs, the music's kick
// pushes the free camera toward its subject.
#include "core/music_frame.hpp"
#include "render/detail/cine/prep/cine_scene.hpp"

namespace render::cine::drive {

// The share of the rig's distance a full kick pushes the camera by, at full
// kick response and channel level.
inline constexpr float kKickPushShare = 0.1f;

// The kick of the frame at `music`: the push is the camera channel's kick
// response (0..1) times its level (0..1) times the music's kick (0..1), as a
// share `kKickPushShare` of the rig's distance. No squeeze and no roll: a kick
// moves the camera in, it does not change the lens. Idle (all 0) while no
// camera channel runs.
prep::CameraKick camera_kick(const prep::CineScene& scene, const core::features::MusicFrame& music);

}  // namespace render::cine::drive
