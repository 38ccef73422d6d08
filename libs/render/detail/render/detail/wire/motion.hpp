#pragma once
// The head of a face model moving by itself with the music: look wander,
// gaze (random or over listed targets), nods on kicks or beats, idle sway,
// the moves of its `moves` list and the breathing rest pose. Pure functions
// of the face look, the frame's music clock and the rest state held in the
// look; randomness comes from `unit_hash` keyed by step or beat numbers, so
// a song time always gives the same pose.
#include <array>

#include "core/face_look.hpp"
#include "core/music_frame.hpp"

namespace render::wire {

// Angles in radians; push shifts the head along its depth axis, positive
// toward the face's front.
struct HeadPose {
  float yaw = 0.0f;
  float pitch = 0.0f;
  float roll = 0.0f;
  float push = 0.0f;
};

HeadPose head_pose(const core::scene::FaceLook& face, const core::features::MusicFrame& frame);

// (yaw, pitch) in degrees: the base angles plus the look wander at `t`.
std::array<float, 2> wire_decay(const core::scene::FaceLook& face, float t);
// (yaw, pitch) in degrees: the random gaze within `gaze_range`.
std::array<float, 2> wire_motion(const core::scene::FaceLook& face, float t, float tempo);
// (yaw, pitch) in degrees: the gaze over `gaze_targets`; (0, 0) without targets.
std::array<float, 2> wire_wave(const core::scene::FaceLook& face, float t, float tempo);

// Three smooth noise channels (yaw, pitch, roll) of about unit size.
std::array<float, 3> sway_noise(std::uint64_t seed, float rate, float tau);

}  // namespace render::wire
