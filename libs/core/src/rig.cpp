// The camera rig's movement modes. Every wobble comes from seeded hashes of
// the cut number or from fixed-phase sines of time, so a frame rendered again
// gives the same pose.
#include "core/rig.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"

namespace core::rig {
namespace {

constexpr std::uint64_t kCutSalt = 0x52494721;
constexpr std::uint64_t kNoiseSalt = 0x48414E44;

// The move drivers: a position h along the move, a wobble g and a wobble
// pair (h0, h1), the last three in -1..1.
struct Drivers {
  float h = 0.0f;
  float g = 0.0f;
  float h0 = 0.0f;
  float h1 = 0.0f;
};

// The wobble values of cut `n`: a scalar and a pair, each in -1..1.
std::array<float, 3> cut_wobble(std::uint64_t seed, std::uint64_t n) {
  const std::uint64_t s = keyed_hash(seed ^ kCutSalt, n);
  return {2.0f * unit_float(stream_draw(s, 1)) - 1.0f, 2.0f * unit_float(stream_draw(s, 2)) - 1.0f,
          2.0f * unit_float(stream_draw(s, 3)) - 1.0f};
}

// Without `move_beats` the drivers are plain sines of speed times time. With it, the beat is split
// into moves of that length, and the wobbles ease from the values of cut k to those of cut k + 1.
// The end of one move is the start of the next, so the path has no jump there if the ease runs
// from 0 to 1.
Drivers drivers(const scene::Camera& camera, std::uint64_t seed, float time, float beat) {
  // Written as a negated test so that a NaN length also lands here instead of in the division
  // below.
  if (!(camera.move_beats > 0.0f)) {
    const float h = camera.speed * time;
    return {h, std::sin(0.83f * h), std::sin(0.61f * h + 1.3f), std::sin(0.47f * h + 2.1f)};
  }
  // At beat 10 with moves of 4 beats, q is 2.5: cut 2, halfway to cut 3.
  const float q = std::max(beat, 0.0f) / camera.move_beats;
  const std::uint64_t k = base::saturate_cast<std::uint64_t>(std::floor(q));
  const float p = scene::eased(camera.ease, std::clamp(q - static_cast<float>(k), 0.0f, 1.0f));
  const auto from = cut_wobble(seed, k);
  const auto to = cut_wobble(seed, k + 1);
  auto lerp = [p](float a, float b) { return a + (b - a) * p; };
  // `h` keeps counting up across cuts, unlike the wobbles, which stay between the two cut values.
  return {static_cast<float>(k) + p, lerp(from[0], to[0]), lerp(from[1], to[1]), lerp(from[2], to[2])};
}

// Three smooth noise values, each about -1..1, at time `t`.
std::array<float, 3> rig_noise(std::uint64_t seed, float t) {
  constexpr std::array<float, 3> kFrequency{1.0f, 1.7f, 2.89f};
  constexpr std::array<float, 3> kWeight{1.0f, 0.5f, 1.0f / 3.0f};
  const std::uint64_t s = seed ^ kNoiseSalt;
  std::array<float, 3> n{};
  for (std::uint64_t i = 0; i < 3; ++i) {
    float sum = 0.0f;
    for (std::uint64_t j = 1; j <= 3; ++j) {
      // Value i takes draws 6i + 1 to 6i + 6, odd ones for rates and even ones for phases, so no
      // two sines share a draw. Another sine per value would need a wider stride.
      const float rate = 0.15f + 0.25f * unit_float(stream_draw(s, 6 * i + 2 * j - 1));
      const float phase = unit_float(stream_draw(s, 6 * i + 2 * j));
      sum += kWeight[j - 1] * std::sin(2.0f * std::numbers::pi_v<float> * (rate * kFrequency[j - 1] * t + phase));
    }
    // The weights sum to about 1.83, so the peak is slightly above 1.
    n[i] = sum / 1.8f;
  }
  return n;
}

// Near 90 degrees the tangent grows without bound; at the 80 degree limit it is about 5.7.
float clamped_pitch_tan(float pitch) { return std::tan(std::clamp(pitch, -80.0f, 80.0f) * kDegree); }

}  // namespace

CameraPose pose(const scene::Camera& camera, std::uint64_t seed, float time, float beat) {
  const auto [tx, ty, tz] = camera.target;
  const Drivers d = drivers(camera, seed, time, beat);
  const bool cut = camera.move_beats > 0.0f;
  switch (camera.mode) {
    case scene::CameraMode::Orbit: {
      // With cuts, `h` counts moves, so it is scaled back to beats and then by 0.5 a beat: h 2.5,
      // speed 0.2 and moves of 4 beats give an angle of 1 radian. Without cuts the angle follows
      // time directly.
      const float angle = cut ? d.h * camera.speed * camera.move_beats * 0.5f : camera.speed * time;
      // `c` switches the wobble off when there are no cuts, leaving an exact circle.
      const float c = cut ? 1.0f : 0.0f;
      const float r = (1.0f + 0.08f * d.h0 * c) * camera.distance;
      return {{tx + std::sin(angle) * r, ty + camera.height + 0.3f * d.h1 * c, tz + std::cos(angle) * r},
              camera.target};
    }
    case scene::CameraMode::Static:
      return {{tx, ty + camera.height, tz + camera.distance}, camera.target};
    case scene::CameraMode::Crane: {
      const float dist = camera.distance * (1.0f + 0.15f * d.h1);
      // Maps the wobble from -1..1 to 0..1, so the lift stays between nothing and the full
      // `travel`. The target rises by a quarter of it, which keeps the view tilting as the camera
      // climbs.
      const float up = camera.travel * (0.5f + 0.5f * d.h0);
      return {{tx + dist * std::sin(0.6f * d.g), ty + camera.height + up, tz + dist * std::cos(0.6f * d.g)},
              {tx, ty + 0.25f * up, tz}};
    }
    case scene::CameraMode::Dolly: {
      // The target follows 0.35 of the sideways move, so the view turns a little as the camera
      // slides. The distance swings between 0.65 and 1.05 of its set value.
      const float side = 0.5f * camera.travel * d.g;
      return {{tx + side, ty + camera.height + 0.1f * camera.travel * d.h1,
               tz + (0.85f + 0.2f * d.h0) * camera.distance},
              {tx + 0.35f * side, ty, tz}};
    }
    case scene::CameraMode::Handheld: {
      const auto [nx, ny, nz] = rig_noise(seed, time);
      const float r = (1.0f + 0.1f * d.h0) * camera.distance;
      // The shake grows with the distance, but below a distance of 1 it stops shrinking.
      const float a = 0.03f * std::max(camera.distance, 1.0f);
      return {{tx + std::sin(0.25f * d.g) * r + a * nx, ty + camera.height + 0.15f * d.h1 + a * ny,
               tz + std::cos(0.25f * d.g) * r + a * nz},
              {tx + 0.4f * a * ny, ty + 0.4f * a * nz, tz}};
    }
    // Fly is handled after the switch, since it has two forms that share the values worked out
    // there.
    case scene::CameraMode::Fly:
      break;
  }
  // The floor keeps the moving camera and its target apart when the distance is 0, as a view needs
  // a direction.
  const float length = std::max(camera.distance, 0.1f);
  const float tp = clamped_pitch_tan(camera.pitch) * length;
  // With no forward motion the camera hovers on noise. The target sways four times as far sideways
  // as the camera, so the view turns as well as drifts.
  if (camera.forward == 0.0f && camera.push == 0.0f) {
    const auto [nx, ny, nz] = rig_noise(seed, time * std::max(camera.speed, 0.01f) * 4.0f);
    return {{tx + 0.3f * nx, ty + camera.height + 0.15f * ny, tz},
            {tx + 1.2f * nx, ty + camera.height + 0.4f * ny + tp, tz - camera.distance}};
  }
  const float run = fly_travel(camera, beat);
  // Flight runs towards negative z, and camera and target move by the same `run`, so the view
  // direction stays fixed.
  return {{tx, ty + camera.height, tz - run}, {tx, ty + camera.height + tp, tz - run - length}};
}

float pitch_tan(const scene::Camera& camera) { return clamped_pitch_tan(camera.pitch); }

float fly_travel(const scene::Camera& camera, float beat) {
  // Each beat pushes the camera on by `push`, eased out over its first 0.3;
  // the divisor makes the ease end at exactly 1.
  const float b = std::max(beat, 0.0f);
  const float whole = std::floor(b);
  // At beat 2.15 the ease is half through its 0.3 beats: 1 - 2^-5 is about 0.969, so the push so
  // far is about 2.97 times `push`. At the next whole beat the ease falls to 0 as `whole` gains 1,
  // so the travel does not jump.
  const float ease_out = 1.0f - std::exp2(-10.0f * std::min((b - whole) / 0.3f, 1.0f));
  return (ease_out / 0.9990234375f + whole) * camera.push + camera.forward * b;
}

}  // namespace core::rig
