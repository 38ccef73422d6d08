/*
 * Computes the head's yaw, pitch, roll and push for one music frame. head_pose adds a slow look, a
 * gaze, a nod, idle sway and moves, eases the sum toward the rest pose, then clamps it and
 * converts degrees to radians. Nothing is stored between frames: each part works out from time or
 * beat which step it is in, and draws random values by hashing that step's number. Any frame can
 * therefore be computed alone, and neighbouring frames agree on their targets.
 */
#include "render/detail/wire/motion.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "render/detail/frame/math.hpp"
#include "render/detail/wire/mesh.hpp"

namespace render::wire {
namespace {

using core::scene::FaceLook;

constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// Clamps its input, so callers can pass times before or after the ramp and get 0 or 1.
float smoothstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return (3.0f - 2.0f * x) * x * x;
}

float smootherstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * x * (x * (6.0f * x - 15.0f) + 10.0f);
}

// u draws from [0, 1) and r from [-1, 1). Equal key and stream give equal values, which is what
// keeps a step's draw steady from frame to frame.
float u(std::int64_t key, std::uint64_t stream) { return unit_hash(static_cast<std::uint64_t>(key), stream); }
float r(std::int64_t key, std::uint64_t stream) { return 2.0f * u(key, stream) - 1.0f; }

std::int64_t floor_of(float x) { return base::saturate_cast<std::int64_t>(std::floor(x)); }
// Unlike %, gives a result from 0 to b - 1 for negative a as well: mod(-1, 4) is 3. Beats and
// steps before zero thus keep the same pattern.
std::int64_t mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }

// Seconds per beat. Tempos below 30 count as 30, so a zero tempo gives 2 seconds and no division
// by zero.
float beat_period(float tempo) { return 60.0f / std::max(tempo, 30.0f); }

// Dwell and turn ranges of a gaze, in seconds.
struct GazeTiming {
  float dwell_min, dwell_max, turn_min, turn_max;
};

// A dwell given in beats replaces the one in seconds: 4 to 8 beats at 120 bpm are 2 to 4 seconds.
// Each minimum has a floor and each maximum is raised to its minimum, so the ranges are never
// reversed.
GazeTiming gaze_timing(const FaceLook& face, float tempo) {
  std::array<float, 2> dwell = face.gaze_dwell;
  if (face.gaze_dwell_beats) {
    const float period = beat_period(tempo);
    dwell = {(*face.gaze_dwell_beats)[0] * period, (*face.gaze_dwell_beats)[1] * period};
  }
  const float dwell_min = std::max(dwell[0], 0.2f);
  const float turn_min = std::max(face.gaze_turn[0], 0.1f);
  return {dwell_min, std::max(dwell[1], dwell_min), turn_min, std::max(face.gaze_turn[1], turn_min)};
}

// The gaze step running at `t` for a cycle of `cycle` seconds, and its start.
struct GazeStep {
  std::int64_t m;
  float start;
};

GazeStep gaze_step(const GazeTiming& timing, float cycle, float t) {
  const auto start = [&](std::int64_t k) {
    // Each step starts late by a random part of the dwell range. As the callers' cycle is the
    // longest dwell plus the longest turn, two starts lie at least the shortest dwell plus the
    // longest turn apart, and a turn ends before the next begins.
    return static_cast<float>(k) * cycle + (timing.dwell_max - timing.dwell_min) * u(k, 0x719623607babbde6ull);
  };
  const std::int64_t n = floor_of(t / cycle);
  // Before step n's own late start the previous step still runs. With a cycle of 5 and a start of
  // step 2 at 11.5, t = 10.8 belongs to step 1. One step back is enough, as the delay is shorter
  // than a cycle.
  const std::int64_t m = start(n) <= t ? n : n - 1;
  return {m, start(m)};
}

// Response of a damped spring to a unit step: 0 until tau passes 0, then a rise that slightly
// overshoots and settles at 1. The factor 1.1338935 equals 1.875 / 1.6535945, which makes the
// motion start without a jump in speed.
float spring(float tau) {
  if (tau <= 0.0f) return 0.0f;
  return 1.0f - std::exp(-1.875f * tau) * (std::cos(1.6535945f * tau) + 1.1338935f * std::sin(1.6535945f * tau));
}

// Calls `use` with each piece of `text` between `separator`s, in order; an
// empty text is one empty piece.
template <typename Use>
void for_each_piece(std::string_view text, char separator, Use use) {
  for (std::size_t start = 0;;) {
    // A separator at the end gives one last empty piece, so the pieces always number one more than
    // the separators.
    const std::size_t end = text.find(separator, start);
    use(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return;
    start = end + 1;
  }
}

// yaw, pitch, roll and push of one move piece; unknown pieces move nothing.
std::array<float, 4> move_piece(std::string_view piece, float side) {
  if (piece == "up") return {0, 1, 0, 0};
  if (piece == "down") return {0, -1, 0, 0};
  if (piece == "left") return {1, 0, 0, 0};
  if (piece == "right") return {-1, 0, 0, 0};
  if (piece == "tilt_l") return {0, 0, 1, 0};
  if (piece == "tilt_r") return {0, 0, -1, 0};
  if (piece == "side") return {0, 0, side, 0};
  // Forward and back mix a small pitch with the push; the other pieces use a single axis.
  if (piece == "fwd" || piece == "forward") return {0, -0.3f, 0, 1};
  if (piece == "back") return {0, 0.3f, 0, -1};
  return {0, 0, 0, 0};
}

struct Pose {
  float yaw = 0.0f, pitch = 0.0f, roll = 0.0f, push = 0.0f;
};

struct Nod {
  float amount = 0.0f;
  float roll = 0.0f;
};

// Nods timed to the kicks. With NodDir::Down the amount is 0 at rest and peaks on the kick;
// otherwise it rests at nod_amount and drops on the kick. head_pose subtracts the amount from the
// pitch, so in the second case the head rests lowered and lifts.
Nod kick_nod(const FaceLook& face, const core::features::MusicFrame& frame) {
  const float full = face.nod_amount;
  // Opens from 0 at a gate value of 0.3 to full at 0.6; halfway, at 0.45, it is half.
  const float gate = full * smoothstep01((frame.kick_nod_gate - 0.3f) / 0.3f);
  const bool down = face.nod_dir == core::scene::NodDir::Down;
  if (gate <= 0.0f) return {down ? 0.0f : std::max(full, 0.0f), 0.0f};
  const float period = beat_period(frame.tempo_bpm);
  const float rate = std::clamp(face.nod_max_rate, 0.25f, 10.0f);
  // Nods on every 1st, 2nd, 4th or 8th beat, the first that keeps within the allowed rate per
  // second. At 120 bpm a beat lasts 0.5 s, so a rate of 1 needs every second beat.
  const std::int64_t stride = rate * period >= 1.0f          ? 1
                              : 2.0f * rate * period >= 1.0f ? 2
                              : 4.0f * rate * period >= 1.0f ? 4
                                                             : 8;
  float stroke_down = std::clamp(face.nod_down_s, 0.05f, 1.0f);
  float stroke_back = std::clamp(face.nod_return_s, 0.05f, 2.0f);
  // Shrinks both strokes alike so that together they fill at most 95 % of the gap between nods.
  // Strokes of 0.3 and 0.5 s in a gap of 0.5 s are scaled by 0.475 / 0.8, about 0.59.
  const float fit = std::min(0.95f * static_cast<float>(stride) * period / (stroke_down + stroke_back), 1.0f);
  stroke_down *= fit;
  stroke_back *= fit;
  // The first stroke leads up to the kick and the second follows it, so the two trade places when
  // the head lifts instead of dipping.
  const float pre = down ? stroke_down : stroke_back;
  const float post = down ? stroke_back : stroke_down;
  const float jitter = std::clamp(face.nod_jitter, 0.0f, 0.5f);
  Nod nod;
  // The window runs from three beats before the current one to four after. The kick arrays are
  // indexed by slot in this window, not by beat number, so slot 3 must hold the current beat.
  const std::int64_t first = floor_of(frame.beat) - 3;
  for (std::int64_t i = 0; i < 8; ++i) {
    const std::int64_t b = first + i;
    if (mod(b, stride) != 0) continue;
    const auto at = static_cast<std::size_t>(i);
    const float strength = 0.6f + 0.4f * std::clamp(frame.kick_strength[at], 0.0f, 1.0f);
    // The beat's position is turned into a time, then shifted by the measured offset and by up to
    // 20 ms of jitter at the highest setting.
    const float kick = (static_cast<float>(b) - frame.beat) * period + frame.time_s + frame.kick_offset_s[at] +
                       r(b, 0xddee8229de7ea994ull) * 0.04f * jitter;
    const float dt = frame.time_s - kick;
    const float envelope = dt < 0.0f ? smoothstep01(dt / pre + 1.0f) : 1.0f - smoothstep01(dt / post);
    const float accent = mod(b, 4) == 0 ? face.nod_downbeat : 1.0f;
    const float a = (1.0f + r(b, 0x1e963abcc199c3dbull) * jitter) * strength * gate * accent * envelope;
    // The strongest nod wins instead of being summed, so overlapping strokes cannot add up beyond
    // a single one.
    if (a > nod.amount) nod = {a, r(b, 0x9d46c996fb638f4dull) * face.nod_roll * envelope};
  }
  if (!down) nod.amount = std::max(full, 0.0f) - nod.amount;
  return nod;
}

// Nods on each beat without looking at the kicks. Unlike kick_nod it sums the beats in its window,
// so the tail of one nod blends into the rise of the next.
Nod beat_nod(const FaceLook& face, const core::features::MusicFrame& frame) {
  const float jitter = std::clamp(face.nod_jitter, 0.0f, 0.5f);
  // Scales the jitter to seconds: 0.15 gives 0.01 s, and the highest 0.5 gives about 0.033 s.
  const float time_jitter = jitter / 0.15f * 0.01f;
  const float period = beat_period(frame.tempo_bpm);
  Nod nod;
  const std::int64_t centre = floor_of(frame.beat);
  for (std::int64_t b = centre - 2; b <= centre + 2; ++b) {
    const float dt = (frame.beat - static_cast<float>(b)) * period - r(b, 0xf823591d5abac4acull) * time_jitter;
    float e = 0.0f;
    if (dt < -0.11f) {
      e = 0.0f;
    } else if (dt < 0.0f) {
      // Rises over the last 0.11 s before the beat and reaches 1 on it, where the decaying cosine
      // below also starts at 1, so the curve has no step.
      e = (dt / 0.11f + 1.0f) * (dt / 0.11f + 1.0f);
    } else if (dt < 0.8f) {
      e = std::exp(-dt / 0.1f) * std::cos(6.0f * dt);
    }
    const float accent = mod(b, 4) == 0 ? face.nod_downbeat : 1.0f;
    nod.amount += face.nod_amount * accent * (1.0f + r(b, 0x38cb11b03dd5def3ull) * jitter) * e;
    // The roll changes sides from beat to beat.
    nod.roll += (mod(b, 2) == 0 ? 0.5f : -0.5f) * e;
  }
  return nod;
}

void add_idle_sway(const FaceLook& face, float t, Pose& pose) {
  struct Channel {
    float amplitude, rate;
    std::uint64_t seed;
  };
  // Each channel has its own seed so that their noises do not move together. The third one sways
  // just when nods follow the kicks.
  const Channel channels[] = {{face.idle_amount, face.idle_rate, 0},
                              {face.gaze_drift, 0.12f, 1},
                              {face.nod_on_kicks ? face.nod_rest : 0.0f, 0.18f, 2}};
  for (const Channel& channel : channels) {
    if (!(channel.amplitude > 0.0f)) continue;
    const auto [y, p, q] = sway_noise(channel.seed, std::clamp(channel.rate, 0.02f, 2.0f), t);
    pose.yaw += channel.amplitude * y;
    pose.pitch += channel.amplitude * p;
    pose.roll += channel.amplitude * q;
  }
}

// Applies the move of a single beat, the newest one whose attack has begun. The envelope climbs to
// 1 on the beat and decays after it. With an attack of 0.2, beat 3.9 already picks beat 4 at w =
// -0.1, where the envelope is 0.5.
void add_move(const FaceLook& face, float beat, Pose& pose) {
  const float attack = std::clamp(face.move_attack, 0.02f, 0.9f);
  const float decay = std::clamp(face.move_decay, 0.05f, 4.0f);
  for (std::int64_t c = 0; c <= 5; ++c) {
    const std::int64_t b = floor_of(beat + attack) - c;
    const float w = beat - static_cast<float>(b);
    const float envelope = w < -attack ? 0.0f : w < 0.0f ? smoothstep01(w / attack + 1.0f) : std::exp(-w / decay);
    // At the very start of an attack the envelope is 0, and the loop falls back to the beat
    // before.
    if (!(envelope > 0.0f)) continue;
    // Applied before the list is looked at, so this nod works with no moves set.
    pose.pitch -= face.nod * envelope;
    const std::string_view moves = base::trim_unicode(face.moves);
    if (moves.empty()) return;
    const auto entries = static_cast<std::int64_t>(std::ranges::count(moves, ',')) + 1;
    // The list repeats over the beats: with three entries, beat 7 takes entry 1, the second one.
    const std::int64_t wanted = mod(b, entries);
    std::string_view entry;
    std::int64_t index = 0;
    for_each_piece(moves, ',', [&](std::string_view piece) {
      if (index++ == wanted) entry = piece;
    });
    const float accent = mod(b, 4) == 0 ? face.move_accent : 1.0f;
    // Holds for four beats and then flips: 1 on beats 0 to 3, -1 on beats 4 to 7.
    const float side = (static_cast<std::uint64_t>(b) & 4u) == 0 ? 1.0f : -1.0f;
    std::array<float, 4> sum{};
    // Pieces joined by a plus act together, so "left+up" turns and raises the head at once.
    for_each_piece(entry, '+', [&](std::string_view piece) {
      const auto row = move_piece(base::trim_unicode(piece), side);
      for (std::size_t k = 0; k < 4; ++k) sum[k] += row[k];
    });
    pose.yaw += sum[0] * envelope * face.move_amount * accent;
    pose.pitch += sum[1] * envelope * face.move_amount * accent;
    pose.roll += sum[2] * envelope * face.move_amount * accent;
    pose.push += sum[3] * envelope * face.move_push * accent;
    return;
  }
}

// Eases the pose toward the breathing rest pose; returns the pitch limit.
float settle_to_rest(const FaceLook& face, Pose& pose) {
  const auto* rest = face.quiet && face.quiet->rest ? &*face.quiet->rest : nullptr;
  const auto& state = face.rest.state;
  // Without a rest pose, or with an amount of 0 or NaN, the pose stays as it is and the pitch
  // limit is 20 degrees.
  if (rest == nullptr || !(state.amount > 0.0f)) return 20.0f;
  const float d = smootherstep01(std::pow(std::min(state.amount, 1.0f), 0.75f));
  const float clock = state.clock_s;
  const float hat = state.pose == core::face_quiet::RestPose::HatDown ? std::max(rest->hat_down_pitch_deg, 0.0f)
                                                                           : 0.0f;
  const auto& breath = rest->breath;
  // The slow sine makes the breath run a little ahead and behind, so it is not strictly regular.
  // At a rate of 15 the main term takes 4 seconds per breath.
  const float phase =
      std::clamp(breath.rate_bpm, 4.0f, 40.0f) / 60.0f * kTurn * clock + 0.6f * std::sin(0.13194689f * clock);
  const float breathing = std::sin(phase) + 0.25f * std::sin(2.0f * phase + 0.7f);
  // Seed 7 lies apart from the seeds 0 to 2 that add_idle_sway uses.
  auto [y, p, q] = sway_noise(7, std::clamp(breath.sway_rate, 0.02f, 2.0f), clock);
  const float sway = std::max(breath.sway_deg, 0.0f);
  const float yaw = face.head_yaw + y * sway;
  const float pitch = face.head_pitch - hat + breathing * breath.pitch_deg + p * sway;
  const float roll = std::sin(phase + 1.3f) * breath.roll_deg + q * sway;
  // Each angle moves the fraction d toward its rest value: at d = 1 the rest pose replaces the sum
  // built so far, and the push is gone.
  pose.yaw += (yaw - pose.yaw) * d;
  pose.pitch += (pitch - pose.pitch) * d;
  pose.roll += (roll - pose.roll) * d;
  pose.push *= 1.0f - d;
  // The limit widens with d up to 30 degrees, leaving room for a lowered rest pose.
  return 20.0f + 10.0f * d;
}

}  // namespace

std::array<float, 3> sway_noise(std::uint64_t seed, float rate, float tau) {
  const auto phase = [&](std::uint64_t k) {
    return (0.4f + 1.2f * unit_hash(k, 0x2bb0a6367fb7d167ull)) * rate * kTurn * tau +
           kTurn * unit_hash(k, 0xeb08eda39c9cb720ull);
  };
  const auto noise = [&](std::uint64_t k) {
    // The amplitudes 1, 1/2 and 1/3 add up to about 1.83, so the division keeps the noise within
    // about 1 either way.
    return (std::sin(phase(k)) + 0.5f * std::sin(phase(k + 1)) + std::sin(phase(k + 2)) / 3.0f) / 1.83f;
  };
  // The three axes use nine keys from here on, so seeds spaced 100 apart share none.
  const std::uint64_t base = 100 * seed;
  return {noise(base), 0.6f * noise(base + 3), 0.4f * noise(base + 6)};
}

// Looks at a new random target once per step, each approached by a spring, on top of the fixed
// head angles. A look_rate of 12 gives steps of 5 seconds.
std::array<float, 2> wire_decay(const FaceLook& face, float t) {
  if (face.look <= 0.0f) return {face.head_yaw, face.head_pitch};
  const float step = 60.0f / std::clamp(face.look_rate, 1.0f, 60.0f);
  const std::int64_t n = floor_of(t / step);
  const auto target = [&](std::int64_t k) -> std::array<float, 2> {
    return {r(k, 0xbf58476d1ce4e5b9ull) * face.look, r(k, 0x7eb08eda39c9cb72ull) * face.look * 0.5f};
  };
  const auto start = [&](std::int64_t k) {
    return (static_cast<float>(k) + 0.4f * u(k, 0x3e08d64756aeb12bull)) * step;
  };
  // Starts from an old target and adds the six later changes, each by its spring's progress; with
  // all springs settled the sum is target(n). The oldest target began at least 5.6 steps ago, and
  // a step lasts 1 second or more, so treating it as reached causes no visible jump.
  std::array<float, 2> result = target(n - 6);
  for (std::int64_t k = n - 5; k <= n; ++k) {
    const float weight = spring(t - start(k));
    const auto now = target(k);
    const auto before = target(k - 1);
    result[0] += weight * (now[0] - before[0]);
    result[1] += weight * (now[1] - before[1]);
  }
  return {face.head_yaw + result[0], face.head_pitch + result[1]};
}

std::array<float, 2> wire_motion(const FaceLook& face, float t, float tempo) {
  const GazeTiming timing = gaze_timing(face, tempo);
  const float jitter = std::clamp(face.time_jitter, 0.0f, 0.5f);
  // Jitter can lengthen a turn, so the cycle is built from the longest jittered turn; otherwise a
  // turn could still be running when the next step starts.
  const float turn_cap = timing.turn_max * (1.0f + jitter);
  const auto [m, start] = gaze_step(timing, timing.dwell_max + turn_cap, t);
  const auto range = face.gaze_range.value_or(std::array<float, 2>{0.0f, 0.0f});
  const float centre = face.gaze_range ? (range[0] + range[1]) / 2.0f : 0.0f;
  const float half = face.gaze_range ? std::abs(range[1] - range[0]) / 2.0f : 0.0f;
  const auto glance = [](std::int64_t k) {
    // A low draw counts just when the draw before it was not low, so two glances never follow each
    // other.
    return u(k, 0xa5237079a0a8caa1ull) < 0.2f && u(k - 1, 0xa5237079a0a8caa1ull) >= 0.2f;
  };
  const auto yaw_of = [&](std::int64_t k) {
    const bool is_glance = glance(k);
    const float a = is_glance ? -1.0f : 0.35f;
    const float b = is_glance ? 2.0f : 0.65f;
    const float s = is_glance ? 0.2f : (mod(k, 2) == 0 ? 1.0f : -1.0f);
    // A normal step lands 35 to 100 % of the way out, on alternating sides: for a range of -30 to
    // 30, even steps go to 10.5 to 30 before jitter. A glance stays within 20 % of the centre.
    return (u(k, 0x647bb7e6bd8db05aull) * b + a) * s * half + centre +
           r(k, 0x23d3ff53da729613ull) * std::max(face.pose_jitter, 0.0f);
  };
  const auto pitch_of = [&](std::int64_t k, float yaw) {
    return 0.08f * std::abs(yaw) + r(k, 0xe32c46c0f7577bccull) * face.gaze_pitch;
  };
  const float turn = std::min(
      (timing.turn_min + (timing.turn_max - timing.turn_min) * u(m, 0x30ee6acd9890a39full)) *
          (1.0f + r(m, 0xa2848e2e143c6185ull) * jitter),
      turn_cap);
  const float p = std::max((t - start) / turn, 0.0f);
  // The power below 1 moves the turn's progress forward in time. The sine adds an overshoot of
  // about 1.2 % between 0.85 and 1.45 turn lengths, largest at 1.15.
  const float f = smootherstep01(std::pow(std::min(p, 1.0f), 0.75f)) +
                  0.012f * (1.0f + r(m, 0x61dcd59b3121473eull) * jitter) *
                      std::sin(kPi * std::clamp((p - 0.85f) / 0.6f, 0.0f, 1.0f));
  // Draws depend on the step number alone, so this is the same value the previous step used as its
  // target, and the turn starts from there.
  const float yaw_from = yaw_of(m - 1);
  const float yaw_to = yaw_of(m);
  const float pitch_from = pitch_of(m - 1, yaw_from);
  const float pitch_to = pitch_of(m, yaw_to);
  return {yaw_from + (yaw_to - yaw_from) * f, pitch_from + (pitch_to - pitch_from) * f};
}

std::array<float, 2> wire_wave(const FaceLook& face, float t, float tempo) {
  const auto& targets = face.gaze_targets;
  if (targets.empty()) return {0.0f, 0.0f};
  const auto count = static_cast<std::int64_t>(targets.size());
  const GazeTiming timing = gaze_timing(face, tempo);
  const auto [m, start] = gaze_step(timing, timing.dwell_max + timing.turn_max, t);
  const auto raw = [&](std::int64_t k) {
    // The product can round up to count for a draw close to 1; the minimum keeps the index inside
    // the list.
    return std::min(floor_of(u(k, 0xb23ddbf35ec6d82dull) * static_cast<float>(count)), count - 1);
  };
  const auto pick = [&](std::int64_t k) {
    const std::int64_t chosen = raw(k);
    // A draw equal to the one before moves on by one: with three targets, a second 2 in a row
    // becomes 0.
    if (count > 1 && chosen == raw(k - 1)) return mod(chosen + 1, count);
    return chosen;
  };
  const float turn = timing.turn_min + (timing.turn_max - timing.turn_min) * u(m, 0x30ee6acd9890a39full);
  const float p = std::max((t - start) / turn, 0.0f);
  // Overshoots by up to 5 %, with the peak at p = 1, and is back on the target at p = 1.4.
  const float g = smoothstep01(p) + 0.05f * std::sin(kPi * std::clamp((p - 0.6f) / 0.8f, 0.0f, 1.0f));
  const float from = targets[static_cast<std::size_t>(pick(m - 1))];
  const float to = targets[static_cast<std::size_t>(pick(m))];
  // Pitch follows the size of the yaw at 8 %, so a target at 25 degrees to either side raises the
  // head by 2.
  return {from + (to - from) * g, 0.08f * std::abs(from) + (0.08f * std::abs(to) - 0.08f * std::abs(from)) * g};
}

HeadPose head_pose(const FaceLook& face, const core::features::MusicFrame& frame) {
  const float t = frame.time_s;
  const auto look = wire_decay(face, t);
  const auto gaze = face.gaze_range ? wire_motion(face, t, frame.tempo_bpm) : wire_wave(face, t, frame.tempo_bpm);
  Pose pose{look[0] + gaze[0], look[1] + gaze[1], 0.0f, 0.0f};

  std::optional<Nod> nod;
  if (face.nod_on_kicks) {
    nod = kick_nod(face, frame);
  } else if (face.nod_amount > 0.0f) {
    nod = beat_nod(face, frame);
  }
  if (nod) {
    // Push follows the nod as a fraction of its full amount; the floor keeps a zero nod_amount
    // from dividing by zero.
    pose.push = 0.004f * nod->amount / std::max(face.nod_amount, 0.001f);
    pose.pitch -= nod->amount;
    // This assigns the roll while the later steps add to it, so the nod has to come before sway
    // and moves.
    pose.roll = nod->roll;
  }
  add_idle_sway(face, t, pose);
  add_move(face, frame.beat, pose);
  // Comes after all the other parts, because it blends the finished sum toward rest; anything
  // added later would not fade out.
  const float pitch_limit = settle_to_rest(face, pose);

  const float yaw_limit = std::clamp(face.yaw_limit, 0.0f, 180.0f);
  constexpr float kRadians = frame::math::kRadiansPerDegree;
  // The clamps work in degrees, before the conversion. Push is not an angle and passes through
  // without a limit.
  return {std::clamp(pose.yaw, -yaw_limit, yaw_limit) * kRadians,
          std::clamp(pose.pitch, -pitch_limit, pitch_limit) * kRadians,
          std::clamp(pose.roll, -20.0f, 20.0f) * kRadians, pose.push};
}

}  // namespace render::wire
