// The camera's framed shots: which one plays at a beat, and where it puts the
// camera as it zooms, dollies and arcs around its framed point.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "core/curves.hpp"
#include "core/rig.hpp"

namespace core::rig {
namespace {

// Keeps the fallback length above zero, and with it the total that `shot` divides by.
constexpr float kShortestShot = 0.25f;  // bars
constexpr float kFrameHalfHeight = 12.0f;  // mm: a 24 mm high frame

float bars_of(const scene::Shot& shot, float fallback) { return shot.bars > 0.0f ? shot.bars : fallback; }

}  // namespace

// Plays the shots in order and loops. With shots of 2 and 4 bars, beat 36 is bar 9: one whole
// cycle of 6 bars leaves 3, which is 1 bar into the second shot, so the progress is 0.25 and the
// index 3.
std::optional<ShotPose> shot(const scene::Camera& camera, float beat) {
  if (camera.shots.empty()) return std::nullopt;
  const float fallback = std::max(camera.shot_bars, kShortestShot);
  float total = 0.0f;
  for (const scene::Shot& s : camera.shots) total += bars_of(s, fallback);
  const float bars = std::max(beat, 0.0f) / 4.0f;
  const float cycle = std::floor(bars / total);
  float r = bars - cycle * total;
  std::size_t j = 0;
  // The search stops at the last shot whatever is left over, so rounding in `r` cannot run it past
  // the list.
  for (; j + 1 < camera.shots.size() && r >= bars_of(camera.shots[j], fallback); ++j)
    r -= bars_of(camera.shots[j], fallback);
  const float length = bars_of(camera.shots[j], fallback);
  // The index counts on through the cycles, so the same shot gets a new number each time round. It
  // saturates instead of wrapping.
  const std::uint64_t index = std::uint64_t{base::saturate_cast<std::uint32_t>(cycle)} * camera.shots.size() + j;
  return shot_pose(camera, camera.shots[j], base::saturate_cast<std::uint32_t>(index), unit_clamp(r / length));
}

ShotPose shot_pose(const scene::Camera& camera, const scene::Shot& shot, std::uint32_t index, float progress) {
  const float s = smooth(progress);
  const float lens = std::max(shot.lens, 6.0f);
  // A shot without its own distance scales the camera's by the lens against 50 mm: a 100 mm lens
  // stands twice as far back, which keeps the subject about the same size.
  const float distance = shot.distance > 0.0f ? shot.distance : camera.distance * lens / 50.0f;
  // `zoom` is the factor reached at the end of the shot: a 50 mm lens with zoom 2 ends at 100 mm.
  // `dolly` does the same for the radius.
  const float focal = std::clamp(lens * (1.0f + (std::max(shot.zoom, 0.05f) - 1.0f) * s), 6.0f, 800.0f);
  const float radius = distance * (1.0f + (std::max(shot.dolly, 0.05f) - 1.0f) * s);
  const float azimuth = (shot.yaw + shot.arc * s) * kDegree;
  const float elevation = std::clamp(shot.angle, -80.0f, 80.0f) * kDegree;
  const std::array<float, 3> target{camera.target[0] + shot.frame[0], camera.target[1] + shot.frame[1],
                                    camera.target[2] + shot.frame[2]};
  const float level = radius * std::cos(elevation);
  // At yaw 0 the camera sits on the positive z side of the target. The field of view is in degrees
  // and the roll in radians: a focal length of 50 gives about 27 degrees.
  return {.position = {target[0] + level * std::sin(azimuth), target[1] + radius * std::sin(elevation),
                       target[2] + level * std::cos(azimuth)},
          .target = target,
          .fov = 2.0f * std::atan(kFrameHalfHeight / focal) / kDegree,
          .roll = shot.roll * kDegree,
          .index = index,
          .look = shot.look,
          .exposure = shot.exposure};
}

}  // namespace core::rig
