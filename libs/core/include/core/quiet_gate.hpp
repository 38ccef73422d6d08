#pragma once
// The quiet gate: a small state machine, stepped once per video frame, that
// turns a `FaceQuiet` record and the music into a rest amount, the effect
// mask, the light level and the rest pose. The caller owns the gate; it
// starts, and is reset, with every field at 0. Every operation takes constant
// time, allocates nothing and never fails: out-of-range inputs are limited.
#include <cstdint>

#include "core/face_quiet.hpp"
#include "core/music_frame.hpp"

namespace core::face_quiet {

// What the face renderer poses and breathes the head by. A run-time value of
// the face look, never read from JSON nor written to it.
struct RestState {
  float amount = 0.0f;  // 0 awake, 1 at full rest
  float clock_s = 0.0f;  // phase clock of the breathing
  RestPose pose = RestPose::Straight;
  friend bool operator==(const RestState&, const RestState&) = default;
};

struct QuietGate {
  std::uint64_t rests = 0;  // rests begun since the last reset; picks the pose
  float quiet_s = 0.0f;     // seconds of unbroken quiet
  float amount = 0.0f;      // 0 awake, 1 at full rest; moves linearly, a whole fade in `fade_s`
  float clock_s = 0.0f;     // seconds stepped since the last reset

  // Advances the gate by one frame of `dt` seconds (limited to 0..0.25; 0
  // when not finite). `force`: the stage is silent and the face rests now.
  // A switched-off record resets the gate.
  void step(const FaceQuiet& quiet, const features::MusicFrame& music, bool force, float dt);
  // The effect mask: 1 awake, 0 at full rest.
  float mask() const;
  // The light level: 1 awake, `lights` at full rest; 1 for a switched-off record.
  float light(const FaceQuiet& quiet) const;
  // Amount 0, clock 0 and `straight` without a rest or for a switched-off
  // record; otherwise the amount, the clock and the pose of the current rest.
  RestState rest_now(const FaceQuiet& quiet) const;

  friend bool operator==(const QuietGate&, const QuietGate&) = default;
};

}  // namespace core::face_quiet
