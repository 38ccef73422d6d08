/*
 * Turns a position counted in beats into a take and a fractional frame, and blends the pose at
 * such a frame from its two neighbouring stored frames. Positions past the last beat run through
 * the same beats again with the mirrored flag set.
 */
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "character/dance/library.hpp"
#include "character/dance/mirror.hpp"

namespace character::dance {

using math::Quat;
using math::Vec3;

FrameAt Library::frame_at(double position) const {
  const double whole = std::floor(position);
  // fmax drops NaN, so NaN lands on beat 0 as a negative position does.
  std::size_t node = base::saturate_cast<std::size_t>(std::fmax(whole, 0.0));
  const std::size_t count = beats.size();
  bool mirrored = false;
  if (node >= count) {
    // With 8 beats, position 10.25 becomes node 2 mirrored, and position 20 stays on node 7 rather
    // than wrapping again.
    node = std::min(node - count, count - 1);
    mirrored = true;
  }
  const Beat& beat = beats[node];
  const Take& take = takes[beat.take];
  float frame = beat.frame;
  // A take's last beat keeps its own frame, since the next beat belongs to another take.
  if (node + 1 < std::size_t{take.beat_start} + take.beats) {
    const double span = static_cast<double>(beats[node + 1].frame) - static_cast<double>(frame);
    frame += static_cast<float>((position - whole) * span);
  }
  frame = std::fmin(std::fmax(frame, 0.0f), static_cast<float>(take.frames - 1));
  return {beat.take, frame, mirrored};
}

void Library::sample(std::size_t frame_start, std::size_t frames, const Mirror* mirror, Vec3& root,
                     std::span<Quat> rotations, float frame) const {
  const std::size_t i = std::min(base::saturate_cast<std::size_t>(std::floor(frame)), frames - 1);
  const float t = frame - static_cast<float>(i);
  const std::size_t a = frame_start + i;
  const std::size_t b = frame_start + std::min(i + 1, frames - 1);
  root = roots[a] + (roots[b] - roots[a]) * t;
  const std::size_t count = std::min(rotations.size(), bones);
  for (std::size_t j = 0; j < count; ++j) {
    const Quat q0 = rotation(a, j);
    Quat q1 = rotation(b, j);
    // q and -q are the same rotation, so flipping on a negative dot product makes the blend take
    // the shorter arc.
    if (((q0.x * q1.x + q0.y * q1.y) + q0.z * q1.z) + q0.w * q1.w < 0) q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
    rotations[j] = math::normalise(
        {q0.x + (q1.x - q0.x) * t, q0.y + (q1.y - q0.y) * t, q0.z + (q1.z - q0.z) * t, q0.w + (q1.w - q0.w) * t});
  }
  // Mirroring comes last, on the finished blend.
  if (mirror) mirror->apply(root, rotations);
}

}  // namespace character::dance
