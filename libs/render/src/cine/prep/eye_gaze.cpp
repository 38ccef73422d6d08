/*
 * Builds the parts of the eyes' direction at a time: a gaze that runs ahead of the head, glances
 * to the side, small jumps with slow drift, and spells locked on the camera. No part stores state:
 * head_led finds the latest move by sampling the head path backwards, and the others derive their
 * events from the time slot and the seed, so a frame gives the same result in whatever order
 * frames are drawn. Angles here are in degrees.
 */
#include "render/detail/cine/prep/eye_gaze.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/numeric.hpp"
#include "render/detail/wire/motion.hpp"

namespace render::cine::prep {
namespace {

using core::eyes::EyesLook;

// The two samples are 1/60 s apart, so the factor 60 gives degrees per second.
float speed_between(Angles a, Angles b) { return std::hypot(a[0] - b[0], a[1] - b[1]) * 60.0f; }

float saccade_time(const EyesLook& eyes, float size) {
  // A 20° move takes saccade_ms itself and a tiny one 60% of it: 50 ms gives 50 ms and 30 ms.
  return std::clamp(eyes.saccade_ms * 0.001f * (0.6f + 0.4f * size / 20.0f), 0.02f, 0.15f);
}

Angles lerp(Angles a, Angles b, float w) { return {a[0] + w * (b[0] - a[0]), a[1] + w * (b[1] - a[1])}; }

}  // namespace

float smootherstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

HeadPath head_path(const core::scene::FaceLook& face, float tempo) {
  // The path holds a reference to the face, which must outlive it; the tempo is copied.
  return [&face, tempo](float u) {
    const Angles decay = wire::wire_decay(face, u);
    const Angles gaze = face.gaze_range ? wire::wire_motion(face, u, tempo) : wire::wire_wave(face, u, tempo);
    return Angles{decay[0] + gaze[0], decay[1] + gaze[1]};
  };
}

bool head_moves(const core::scene::FaceLook& face) {
  return face.look > 0.0f || !face.gaze_targets.empty() || face.gaze_range.has_value();
}

HeadLead head_led(const HeadPath& head, bool moves, const EyesLook& eyes, float t) {
  const Angles now = head(t);
  // A time of minus infinity would keep the search below from reaching its end.
  if (!moves || !std::isfinite(t)) return {now, {}};
  const float lead = eyes.lead_ms * 0.001f;
  const std::int64_t n = base::saturate_cast<std::int64_t>(std::floor(60.0f * t));
  // Sample k is head((n − k) / 60 + lead): the speed at step k is between
  // samples k − 1 and k, so each step back takes one new sample.
  const auto step_time = [n](std::int64_t k) { return static_cast<float>(n - k) / 60.0f; };
  const auto sample = [&](std::int64_t k) { return head(step_time(k) + lead); };
  Angles newer = sample(-1);
  Angles at = sample(0);
  Angles older = sample(1);
  for (std::int64_t k = 0; step_time(k) > t - 4.0f; ++k) {
    // Searching from the newest step backwards, this finds the latest moment the speed rose from
    // at most 6° per second to above it, which counts as the start of the move.
    if (speed_between(newer, at) > 6.0f && speed_between(at, older) <= 6.0f) {
      const float s = step_time(k);
      const Angles from = head(s);
      // The eyes aim at where the head will be 1.8 s after the lead, so they land before the head
      // has finished turning.
      const Angles to = head(s + lead + 1.8f);
      const Angles move{to[0] - from[0], to[1] - from[1]};
      const float size = std::hypot(move[0], move[1]);
      const Angles g = lerp(from, to, smootherstep01((t - s) / saccade_time(eyes, size)));
      // From 3 s after the start the gaze eases back to the head over one second. It gets there at
      // 4 s, just as the move leaves the search window, so nothing jumps.
      return {lerp(g, now, smootherstep01(t - s - 3.0f)), {true, s, size}};
    }
    newer = at;
    at = older;
    older = sample(k + 2);
  }
  return {now, {}};
}

Angles glance_offset(const EyesLook& eyes, float t) {
  if (!(eyes.glance > 0.0f) || !(eyes.glance_rate > 0.0f)) return {};
  const float period = 60.0f / std::clamp(eyes.glance_rate, 0.5f, 60.0f);
  Angles sum{};
  for (const std::uint64_t j : slot_keys(t / period)) {
    const float x = (2.0f * hash01(eyes.seed, 13, j) - 1.0f) * eyes.glance;
    const float y = (2.0f * hash01(eyes.seed, 14, j) - 1.0f) * 0.4f * eyes.glance;
    const float start = (slot_time(j) + 0.6f * hash01(eyes.seed, 11, j)) * period;
    const float hold = 0.5f + 0.9f * hash01(eyes.seed, 12, j);
    const float duration = saccade_time(eyes, std::hypot(x, y));
    const float e = t - start;
    // Rises over one saccade at the start and falls over another once the hold is over, so the
    // weight is 0 before and after the glance.
    const float w = smootherstep01(e / duration) - smootherstep01((e - hold) / duration);
    sum[0] += w * x;
    sum[1] += w * y;
  }
  return sum;
}

Angles micro_offset(const EyesLook& eyes, float t) {
  Angles sum{};
  if (eyes.micro > 0.0f && eyes.micro_rate > 0.0f) {
    const float period = 1.0f / std::clamp(eyes.micro_rate, 0.1f, 10.0f);
    const auto start = [&](std::uint64_t j) { return (slot_time(j) + 0.5f * hash01(eyes.seed, 31, j)) * period; };
    const auto target = [&](std::uint64_t j) {
      return Angles{(2.0f * hash01(eyes.seed, 32, j) - 1.0f) * eyes.micro,
                    (2.0f * hash01(eyes.seed, 33, j) - 1.0f) * eyes.micro};
    };
    const auto [before, n] = slot_keys(t / period);
    // A slot's jump starts up to half a slot late; until then the previous slot's target still
    // holds. At a rate of 2 the slots are 0.5 s long and jumps start within their first 0.25 s.
    const std::uint64_t c = t >= start(n) ? n : before;
    sum = lerp(target(c - 1), target(c), smootherstep01((t - start(c)) / 0.02f));
  }
  if (eyes.drift > 0.0f) {
    // The drift phase mixes its salt alone, with the seed as the key.
    const float b = 2.0f * std::numbers::pi_v<float> * hash01(0, 41, eyes.seed);
    // The weights 0.6 and 0.4 add up to 1, which keeps each axis within the drift amount.
    sum[0] += eyes.drift * (0.6f * std::sin(b + 0.7f * t) + 0.4f * std::sin(2.0f * b + 1.9f * t));
    sum[1] += eyes.drift * (0.6f * std::sin(3.0f * b + 0.9f * t) + 0.4f * std::sin(b + 1.3f * t));
  }
  return sum;
}

CameraLock camera_lock(const EyesLook& eyes, float t) {
  if (!(eyes.camera_lock > 0.0f)) return {};
  const float lo = std::max(eyes.camera_lock_s[0], 0.2f);
  const float hi = std::max(eyes.camera_lock_s[1], lo);
  const float window = hi + 2.0f;
  // Chosen so that the share of time locked comes near camera_lock: locks of 1 to 3 s give a 5 s
  // window, and 0.2 gives a chance of 5 * 0.2 / 2 = 0.5.
  const float chance = std::min(window * std::min(eyes.camera_lock, 1.0f) / ((lo + hi) / 2.0f), 1.0f);
  const float ramp = std::clamp(eyes.saccade_ms * 0.9f * 0.001f, 0.02f, 0.15f);
  CameraLock lock;
  for (const std::uint64_t j : slot_keys(t / window)) {
    if (!(hash01(eyes.seed, 71, j) < chance)) continue;
    const float duration = lo + (hi - lo) * hash01(eyes.seed, 72, j);
    // The lock ends at least 0.5 s before its window does, which leaves room for the ramp out of
    // at most 0.15 s.
    const float start = slot_time(j) * window + (window - duration - 0.5f) * hash01(eyes.seed, 73, j);
    const float amount = smootherstep01((t - start) / ramp) - smootherstep01((t - start - duration) / ramp);
    lock.amount = std::max(lock.amount, amount);
    lock.locked = true;
    // The later slot overwrites the earlier one, so this end can still lie ahead; the blink tied
    // to it stays at zero until then.
    lock.time = start + duration;
  }
  return lock;
}

float pupil_at(const EyesLook& eyes, float t) {
  return std::clamp(eyes.pupil * (1.0f + 0.04f * std::sin(1.7f * std::sin(0.23f * t) + 0.8f * t)), 0.1f, 0.85f);
}

}  // namespace render::cine::prep
