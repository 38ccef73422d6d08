/*
 * Fades `amount` between 0 (awake) and 1 (at rest), depending on how long the music has stayed
 * below its thresholds. `step` carries the state forward by one time step and is the part that
 * changes it; the mask, the light and the rest pose are read from that state afterwards.
 */
#include "core/quiet_gate.hpp"

#include <algorithm>
#include <cmath>

#include "core/curves.hpp"
#include "core/splitmix.hpp"

namespace core::face_quiet {

namespace {

constexpr float kMaxStepS = 0.25f;
constexpr float kShortestFadeS = 0.5f;
constexpr float kBeatWithoutTempoS = 0.5f;

bool loud(const FaceQuiet& quiet, const features::MusicFrame& music) {
  // A comparison with a value that is not a number is false: not loud.
  return music.energy >= quiet.level || music.kick >= quiet.kick || music.air >= quiet.high;
}

float beat_s(float tempo_bpm) { return tempo_bpm > 1.0f ? 60.0f / tempo_bpm : kBeatWithoutTempoS; }

}  // namespace

void QuietGate::step(const FaceQuiet& quiet, const features::MusicFrame& music, bool force, float dt) {
  // A step that is not finite counts as no time, and a long stall moves the gate by 0.25 s at
  // most.
  const float d = std::isfinite(dt) ? std::clamp(dt, 0.0f, kMaxStepS) : 0.0f;
  if (!quiet.enabled) {
    *this = QuietGate{};
    return;
  }
  // The hold is set in beats but counted in seconds at the current tempo: 8 beats at 120 bpm are 4
  // s.
  const float hold_s = std::fmax(quiet.hold_beats, 0.0f) * beat_s(music.tempo_bpm);
  float target = 0.0f;
  if (force) {
    quiet_s += d;
    target = 1.0f;
  } else if (loud(quiet, music)) {
    quiet_s = 0.0f;
    target = 0.0f >= hold_s ? 1.0f : 0.0f;
  } else {
    quiet_s += d;
    target = quiet_s >= hold_s ? 1.0f : 0.0f;
  }
  // Only a rest that starts from fully awake draws a new pose.
  if (target == 1.0f && amount <= 0.0f) ++rests;
  clock_s += d;
  // `amount` moves in a straight line and is smoothed only when read: a 2 s fade with a 0.1 s step
  // moves it by 0.05.
  const float rate = d / std::fmax(quiet.fade_s, kShortestFadeS);
  amount = target > amount ? std::fmin(amount + rate, target) : std::fmax(amount - rate, target);
}

float QuietGate::mask() const { return 1.0f - smooth(amount); }

float QuietGate::light(const FaceQuiet& quiet) const {
  if (!quiet.enabled) return 1.0f;
  return 1.0f - (1.0f - unit_clamp(quiet.lights)) * smooth(amount);
}

RestState QuietGate::rest_now(const FaceQuiet& quiet) const {
  if (!quiet.enabled || !quiet.rest) return RestState{};
  const Rest& rest = *quiet.rest;
  RestPose pose = RestPose::Straight;
  // The pose depends on the seed and the rest count alone, so it holds through a whole rest. Two
  // rests in a row may still draw the same pose.
  if (!rest.poses.empty()) pose = rest.poses[keyed_hash(rest.seed, rests) % rest.poses.size()];
  return RestState{unit_clamp(amount), clock_s, pose};
}

}  // namespace core::face_quiet
