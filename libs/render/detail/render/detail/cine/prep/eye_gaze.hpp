#pragma once
// Where a face's modelled eyes look, in degrees off the face's straight
// ahead: leading the head's moves, glances, micro-saccades and drift, and
// the camera-lock events; all pure functions of time and the eyes' seed.
#include <array>
#include <functional>

#include "core/eyes.hpp"
#include "core/face_look.hpp"
#include "render/detail/cine/prep/eye_blink.hpp"

namespace render::cine::prep {

// (horizontal, vertical) in degrees.
using Angles = std::array<float, 2>;

// The head's own path at a time in seconds, as the wire face moves it.
using HeadPath = std::function<Angles(float)>;
HeadPath head_path(const core::scene::FaceLook& face, float tempo);
// Whether the face look moves the head at all.
bool head_moves(const core::scene::FaceLook& face);

// The eyes ahead of the head: they jump to where a head move of the last
// 4 s is going, hold there and ease back onto the head after 3 s.
struct HeadLead {
  Angles offset{};
  GazeShift shift;
};
HeadLead head_led(const HeadPath& head, bool moves, const core::eyes::EyesLook& eyes, float t);

// The glances of the two latest slots: out, hold, back.
Angles glance_offset(const core::eyes::EyesLook& eyes, float t);
// The micro-saccades and the slow drift.
Angles micro_offset(const core::eyes::EyesLook& eyes, float t);

// The camera-lock events of the two latest windows: how far the eyes are
// locked now, whether a window holds an event, and when the later one ends.
struct CameraLock {
  float amount = 0.0f;
  bool locked = false;
  float time = 0.0f;
};
CameraLock camera_lock(const core::eyes::EyesLook& eyes, float t);

// The breathing pupil, as a share of the iris.
float pupil_at(const core::eyes::EyesLook& eyes, float t);

float smootherstep01(float x);  // clamped to 0..1 first

}  // namespace render::cine::prep
