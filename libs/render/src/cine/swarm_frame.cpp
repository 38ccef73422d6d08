/*
 * Appends copies of one face row to a frame's element rows, each with its own pair of eye rows,
 * and records in the state where they landed. Keyed draws give each pair its place, tilt, size,
 * gaze and its entry and exit beats, so a frame follows from its inputs and no motion is carried
 * over from the frame before. A look weight shared by the pairs turns their gazes to the camera,
 * either in random slots or on cues. Rows refer to each other by index stored as a float, so the
 * order in which they are appended matters.
 */
#include "render/detail/cine/swarm_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/prep/eye_blink.hpp"
#include "render/detail/cine/prep/eye_rows.hpp"

namespace render::cine::swarm {
namespace {

namespace math = frame::math;
using core::eyes::EyeSwarm;
using math::Vec3;

constexpr float kDegrees = 57.29578f;

std::uint64_t mix64(std::uint64_t v) { return core::splitmix64(v); }
// Draw k under key K.
float draw(std::uint64_t key, std::uint64_t k) { return core::unit_float(mix64(key ^ (k << 32))); }

// The clamp comes before the power because pow of a negative base with a fractional exponent is
// NaN. The power of 0.75 lifts the early part of the curve: 0.5 goes in as about 0.59.
float eased(float u) { return prep::smootherstep01(std::pow(std::clamp(u, 0.0f, 1.0f), 0.75f)); }

float smoothstep01(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

float fract(float x) { return x - std::floor(x); }

Vec3 column(const Mat4& m, int i) { return {m.c[i][0], m.c[i][1], m.c[i][2]}; }
Vec3 xyz(const Vec4& v) { return {v[0], v[1], v[2]}; }
Vec4 vec4(Vec3 v, float w) { return {v.x, v.y, v.z, w}; }

// 0 before a look starting at `start` (beats) of `length` beats, in over
// 0.12 s and out over 0.3 s.
float envelope(float beat, float start, float length, float spb) {
  const float x = (beat - start) * spb;
  if (x < 0.0f) return 0.0f;
  // Since eased() clamps, the second factor stays 1 until the look's length has passed. With 4
  // beats at 0.5 s each, the weight is full at 0.12 s, starts to fall at 2 s and is 0 at 2.3 s.
  return eased(x / 0.12f) * (1.0f - eased((x - length * spb) / 0.3f));
}

// The pair's gaze (yaw, pitch in degrees) `elapsed` seconds into the run:
// a walk of dwells and saccades, at most 401 of them.
prep::Angles gaze_walk(const EyeSwarm& swarm, std::uint64_t key, float elapsed) {
  const float range = std::clamp(swarm.range, 0.0f, 60.0f);
  // The floor of 0.15 s makes each step of the walk advance in time. The second dwell value is the
  // longest dwell, and one below the first counts as equal to it.
  const float dm = std::max(swarm.dwell[0], 0.15f);
  const float ds = std::max(swarm.dwell[1], dm) - dm;
  const float sa = std::clamp(swarm.saccade_ms, 10.0f, 400.0f) / 1000.0f;
  const auto spot = [&](std::uint64_t kx, std::uint64_t ky) {
    // Pitch spans 0.6 of the yaw range: a range of 20 gives yaw within 20 degrees and pitch within
    // 12 either way.
    return prep::Angles{(2.0f * draw(key, kx) - 1.0f) * range, (2.0f * draw(key, ky) - 1.0f) * range * 0.6f};
  };
  prep::Angles g = spot(512, 513);
  float t0 = 0.0f;
  for (std::uint64_t j = 0; j <= 400; ++j) {
    // The walk is replayed from the run's start on each call. t0 is when the last saccade began,
    // so a dwell includes the time of the saccade that led into it.
    const float w = t0 + dm + draw(key, 1024 + j) * ds;
    if (w > elapsed) break;
    const prep::Angles n = spot(514 + 2 * j, 515 + 2 * j);
    // Longer jumps take longer: 20 degrees takes exactly sa, 40 degrees 1.5 times sa, and a tiny
    // one half of sa. The result is above 0, so the division below is sound.
    const float d = (std::hypot(n[0] - g[0], n[1] - g[1]) * 0.5f / 20.0f + 0.5f) * sa;
    if (elapsed < w + d) {
      const float s = eased((elapsed - w) / d);
      return {g[0] + (n[0] - g[0]) * s, g[1] + (n[1] - g[1]) * s};
    }
    g = n;
    t0 = w;
  }
  return g;
}

// The frame's fixed values.
struct Frame {
  Vec3 forward, right, up, eye;
  float tan_half = 0.0f;
  float spb = 0.0f;
  float run_start = 0.0f, run_end = 0.0f;  // beats
  float elapsed = 0.0f;
  float k0 = 0.0f;
  float cap = 0.0f;
  float distance = 0.0f;
  float look = 0.0f;
};

Frame frame_of(const SwarmContext& c, const EyesMoment& moment, std::span<const float> cues, const SwarmClock& clock,
               const ElemU& face) {
  Frame f;
  f.eye = c.eye;
  const Vec3 to = c.target - c.eye;
  const float along = math::length(to);
  // A camera sitting on its target, or a length that is not finite, falls back to looking down -z.
  f.forward = along > 0.0f && std::isfinite(along) ? to * (1.0f / along) : Vec3{0.0f, 0.0f, -1.0f};
  // Looking straight up or down leaves no horizontal part, and x is used instead. For forward (0,
  // 0, -1) this gives right (1, 0, 0) and up (0, 1, 0).
  f.right = math::normalize_or({-f.forward.z, 0.0f, f.forward.x}, {1.0f, 0.0f, 0.0f});
  f.up = math::cross(f.right, f.forward);
  f.tan_half = std::tan(0.5f * std::clamp(c.fov, 5.0f, 120.0f) * math::kRadiansPerDegree);
  f.spb = 60.0f / std::max(clock.tempo, 1.0f);
  // The moment's start and end are in bars of four beats.
  f.run_start = 4.0f * static_cast<float>(moment.start);
  f.run_end = 4.0f * static_cast<float>(moment.end);
  f.elapsed = std::max(clock.beat - f.run_start, 0.0f) * f.spb;
  f.k0 = std::max(math::length(column(face.m, 0)), 1e-6f);
  // The cap bites only for levels below two thirds, since presence is limited to 1 anyway: level
  // 0.4 caps it at 0.6.
  f.cap = std::min(moment.level, 1.0f) * 1.5f;
  f.distance = std::max(c.focus, 0.3f);
  f.look = swarm_look_weight(*c.swarm, moment, cues, clock.beat, f.spb);
  return f;
}

float presence_of(const EyeSwarm& swarm, const EyesMoment& moment, const Frame& f, std::uint64_t key, float beat) {
  const float build = std::clamp(swarm.build_beats, 0.125f, 2.0f);
  const float bars = static_cast<float>(moment.end) - static_cast<float>(moment.start);
  const float window = std::min(std::clamp(swarm.stagger_beats, 0.0f, 8.0f), std::max(0.0f, bars - build));
  // Entries fall on half beats: with a window of 4 and a draw of 0.6, floor(4.8) is 4 and the pair
  // enters 3 beats into the run. The exit mirrors this from the run's end.
  const float in = f.run_start + 1.0f + 0.5f * std::floor(draw(key, 3) * 2.0f * window);
  const float out = f.run_end - 1.0f - 0.5f * std::floor(draw(key, 4) * 2.0f * window);
  // The smaller of the rising and the falling ramp gives a trapezoid. With a build of 0.5 beats,
  // presence is 0.5 a quarter beat after entry.
  return std::min(std::clamp(std::min((beat - in) / build, (out - beat) / build), 0.0f, 1.0f), f.cap);
}

// The world directions of a pair's x, y and z axes: facing the camera from
// `centre`, tilted by its draws.
std::array<Vec3, 3> orientation(const EyeSwarm& swarm, std::uint64_t key, Vec3 eye, Vec3 centre) {
  const Vec3 v = math::normalize_or(eye - centre, {0.0f, 0.0f, 1.0f});
  const Vec3 rv = math::normalize_or({v.z, 0.0f, -v.x}, {1.0f, 0.0f, 0.0f});
  const Vec3 uv = math::cross(v, rv);
  const float tilt = std::clamp(swarm.tilt, 0.0f, 45.0f) * math::kRadiansPerDegree;
  const float a1 = (2.0f * draw(key, 11) - 1.0f) * tilt;
  const float a2 = (2.0f * draw(key, 12) - 1.0f) * tilt * 0.6f;
  const float a3 = (2.0f * draw(key, 13) - 1.0f) * tilt;
  using M3 = std::array<std::array<float, 3>, 3>;  // [row][column]
  const M3 ry{{{std::cos(a1), 0, std::sin(a1)}, {0, 1, 0}, {-std::sin(a1), 0, std::cos(a1)}}};
  const M3 rx{{{1, 0, 0}, {0, std::cos(a2), -std::sin(a2)}, {0, std::sin(a2), std::cos(a2)}}};
  const M3 rz{{{std::cos(a3), -std::sin(a3), 0}, {std::sin(a3), std::cos(a3), 0}, {0, 0, 1}}};
  const auto times = [](const M3& a, const M3& b) {
    M3 out{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
    return out;
  };
  // Roll about the pair's own z applies first, then pitch, then yaw, all in the basis rv, uv, v.
  // With a tilt of 0 the product is the identity and the pair faces the camera squarely.
  const M3 q = times(times(ry, rx), rz);
  std::array<Vec3, 3> axes;
  for (int c = 0; c < 3; ++c) axes[c] = rv * q[0][c] + uv * q[1][c] + v * q[2][c];
  return axes;
}

}  // namespace

// Looks are combined by maximum, so overlapping ones never add up. The draws are keyed by the
// moment's hash and not by a pair, which makes the swarm look up together.
float swarm_look_weight(const EyeSwarm& swarm, const EyesMoment& moment, std::span<const float> cues, float beat,
                        float spb) {
  const float first = 4.0f * static_cast<float>(moment.start);
  const float end = 4.0f * static_cast<float>(moment.end);
  float weight = 0.0f;
  const float chance = std::clamp(swarm.look_chance, 0.0f, 1.0f);
  // Slot j starts at beat first + 16 (j + 1); a look lasts at most 16 beats
  // and 0.3 s out, so only the slots starting within that much before the
  // beat can show, however long the run (no tempo stretches 0.3 s past
  // 4096 beats).
  const double reach = 16.0 + std::min(0.3 / static_cast<double>(spb), 4096.0);
  // The slot index as a fraction: 40 beats into the run gives 1.5. At 0.5 s per beat the reach is
  // 16.6, so earliest is 1, slot 1 at beat 32 is tried and slot 2 ends the loop.
  const double since = (static_cast<double>(beat) - first - 16.0) / 16.0;
  const double earliest = std::max(std::ceil(since - reach / 16.0), 0.0);
  const auto slots = static_cast<std::uint64_t>(reach / 16.0) + 2;
  for (std::uint64_t n = 0; n < slots; ++n) {
    const double j = earliest + static_cast<double>(n);
    if (!(j <= since)) break;
    const auto b = static_cast<float>(first + 16.0 * (j + 1.0));
    // No random look starts within the run's last 4 beats: in a run of 32 beats only slot 0, at
    // beat 16, can show.
    if (!(b < end - 4.0f)) break;
    const std::uint64_t slot = 257 + base::saturate_cast<std::uint64_t>(j);
    const std::uint64_t h = mix64(moment.hash ^ (slot << 32));
    if (!(chance > draw(h, 1))) continue;
    const float length = std::clamp(
        swarm.look_beats[0] + draw(h, 2) * std::max(swarm.look_beats[1] - swarm.look_beats[0], 0.0f), 1.0f, 16.0f);
    weight = std::max(weight, envelope(beat, b, length, spb));
  }
  const float cue_length = std::clamp(swarm.look_beats[1], 1.0f, 16.0f);
  // Cues from up to 4 beats before the run still count, but a look starts no earlier than 2 beats
  // in. For a run from beat 16, a cue at 13 starts its look at 18 and one at 11 is ignored.
  for (const float c : cues)
    if (c >= first - 4.0f && c < end) weight = std::max(weight, envelope(beat, std::max(c, first + 2.0f), cue_length, spb));
  return std::clamp(weight, 0.0f, 1.0f);
}

void swarm_frame(SwarmState& state, const std::optional<SwarmContext>& context,
                 const std::optional<EyesMoment>& moment, std::span<const float> cues, const SwarmClock& clock,
                 std::vector<ElemU>& rows) {
  // Cleared before the checks, so each early return leaves the swarm inactive and the rows as they
  // were.
  state.rows = {};
  if (!state.crop || !context || !context->swarm || !context->eyes || !moment || !(moment->level > 0.0f)) return;
  const SwarmContext& c = *context;
  if (c.row >= rows.size()) return;
  const float eye_index = rows[c.row].l[3];
  // l[3] of the face row holds the index of its first eye row, and the second must follow
  // directly. Index 5 needs at least 7 rows. Values below 0.5 mean no eyes, and the negated tests
  // reject NaN as well.
  if (!(eye_index >= 0.5f) || !(eye_index + 1.0f < static_cast<float>(rows.size()))) return;
  const auto eye_row = static_cast<std::size_t>(eye_index);

  const EyeSwarm& swarm = *c.swarm;
  // The face and eyes are taken by value because growing rows below may move its storage and leave
  // references dangling.
  const ElemU face = rows[c.row];
  const std::array<ElemU, 2> eyes{rows[eye_row], rows[eye_row + 1]};
  const Frame f = frame_of(c, *moment, cues, clock, face);
  const std::uint32_t n = std::clamp(swarm.pairs, 1u, kMostPairs);
  const std::uint32_t plates = std::clamp(swarm.slices, 1u, kMostPlates);
  const auto r0 = static_cast<std::uint32_t>(rows.size());
  const Vec3 mid = (xyz(eyes[0].a) + xyz(eyes[1].a)) * 0.5f;
  const float radius = eyes[0].a[3];
  const float half_width = 0.5f * std::abs(eyes[1].a[0] - eyes[0].a[0]) + std::max(swarm.crop[0], 0.5f) * radius;
  const float half_height = std::max(swarm.crop[1], 0.5f) * radius;
  const float look = std::clamp(f.look, 0.0f, 1.0f);

  rows.reserve(rows.size() + 3 * static_cast<std::size_t>(n));
  // Eye rows are collected apart so that the copies stay contiguous from r0 to r0 + n - 1.
  std::vector<ElemU> eye_rows;
  eye_rows.reserve(2 * static_cast<std::size_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    // Two keys per pair: this one drives place, tilt, size and gaze, the next only the entry and
    // exit beats.
    const std::uint64_t pair = mix64(mix64(swarm.seed ^ core::rotl32(moment->hash)) ^ (std::uint64_t{i} << 32));
    const std::uint64_t stagger = mix64(swarm.seed ^ moment->hash ^ (std::uint64_t{i} << 32));
    float blink = 0.0f;
    if (c.eyes->blink) {
      core::eyes::EyesLook own = *c.eyes;
      // Each pair gets its own blink seed, otherwise the swarm would blink in unison.
      own.seed = mix64(own.seed ^ ((std::uint64_t{i} + 177) << 32));
      blink = prep::eye_blink_at(own, {}, false, clock.time, 0.0f);
    }
    const prep::Angles gaze = gaze_walk(swarm, pair, f.elapsed);
    const float presence = presence_of(swarm, *moment, f, stagger, clock.beat);

    const float z = std::max(0.45f, f.distance + (draw(pair, 5) - 0.5f) * std::clamp(swarm.area[2], 0.0f, 6.0f));
    // Steps of 0.618 spread successive pairs across the width with little clumping, and the draw
    // shifts each by up to 0.1 of a turn. Before that shift, pair 0 sits at 0 and pair 1 at about
    // -0.76. Scaling by depth and field of view makes an area of 1 span the view at that depth.
    const float x = (fract(0.618034f * static_cast<float>(i) + 0.5f + (draw(pair, 6) - 0.5f) * 0.2f) * 2.0f - 1.0f) *
                    std::clamp(swarm.area[0], 0.0f, 1.0f) * z * f.tan_half * c.aspect;
    const float y = (2.0f * draw(pair, 7) - 1.0f) * std::clamp(swarm.area[1], 0.0f, 1.0f) * z * f.tan_half;
    const Vec3 base = f.eye + f.forward * z + f.right * x + f.up * y + math::vec3(swarm.offset);
    // The rate is in cycles per minute: 6 gives one cycle in 10 s. The factors 1.3 and 0.7 below
    // keep the three axes out of step.
    const float phase = std::max(swarm.hover_rate, 0.0f) * 2.0f * std::numbers::pi_v<float> / 60.0f * clock.time;
    const float hover = std::clamp(swarm.hover, 0.0f, 1.0f);
    const Vec3 centre = base + Vec3{std::sin(6.3f * draw(pair, 8) + phase), std::sin(6.3f * draw(pair, 9) + 1.3f * phase),
                                    std::sin(6.3f * draw(pair, 10) + 0.7f * phase)} *
                                   hover;
    const auto [dx, dy, dz] = orientation(swarm, pair, f.eye, centre);
    const float k = std::max(0.05f, swarm.size[0] + draw(pair, 14) * std::max(swarm.size[1] - swarm.size[0], 0.0f)) * f.k0;
    // Chosen so that the midpoint between the eyes, not the face's origin, lands on centre once
    // copy.m is applied.
    const Vec3 at = centre - (dx * mid.x + dy * mid.y + dz * mid.z) * k;

    ElemU& copy = rows.emplace_back(face);
    copy.m = Mat4{{{{k * dx.x, k * dx.y, k * dx.z, 0.0f},
                    {k * dy.x, k * dy.y, k * dy.z, 0.0f},
                    {k * dz.x, k * dz.y, k * dz.z, 0.0f},
                    {at.x, at.y, at.z, 1.0f}}}};
    copy.a[1] = 0.0f;
    copy.c[3] = 0.0f;
    copy.e[2] = 1.0f;
    copy.e[3] = 0.0f;
    // face_block() in the sparks code takes the first row with f[3] above 0.5, so a zero here
    // keeps a copy from being taken for the tracked face.
    copy.f[3] = 0.0f;
    copy.k[3] = std::max(copy.k[3], 1.0f);
    // Index of this pair's first eye row after the final append: with r0 = 10, n = 3 and i = 1 it
    // is 15, as pair 0 holds 13 and 14.
    copy.l[3] = static_cast<float>(r0 + n + 2 * i);
    copy.dk = {0.0f, 0.0f, 1.0f, 0.0f};
    copy.lc = {};
    copy.lc[0] = {1.0f, std::clamp(presence, 0.0f, 1.0f), static_cast<float>(plates),
                  fract(0.618034f * static_cast<float>(i)) * 97.0f};
    copy.lc[1] = vec4(mid, radius);
    copy.lc[2] = {half_width, half_height, std::clamp(swarm.crop[2], 0.01f, 1.0f), std::clamp(swarm.slide, 0.0f, 3.0f)};
    copy.lc[3] = vec4(c.colour * std::clamp(swarm.edge, 0.0f, 3.0f), 1.0f);

    // Lids are fully shut up to a presence of 0.55, half open at 0.75 and fully open from 0.95.
    const float shut = 1.0f - smoothstep01((presence - 0.55f) / 0.4f);
    for (const ElemU& source : eyes) {
      ElemU& row = eye_rows.emplace_back(source);
      const Vec3 world = math::transform_point(copy.m, xyz(source.a));
      const Vec3 d = math::normalize_or(c.eye - world, {0.0f, 0.0f, 1.0f});
      // The camera's direction is measured in the pair's own axes, so both angles are 0 when it is
      // dead ahead. The clamp before asin keeps rounding past 1 from giving NaN.
      const float camera_yaw = std::atan2(math::dot(dx, d), math::dot(dz, d)) * kDegrees;
      const float camera_pitch = std::asin(std::clamp(math::dot(dy, d), -1.0f, 1.0f)) * kDegrees;
      // Blends first, then limits: a gaze of 10 and a camera angle of 30 at look 0.5 give 20, and
      // pitch stops at 25 degrees.
      const float pitch = std::clamp(gaze[1] + (camera_pitch - gaze[1]) * look, -25.0f, 25.0f);
      const float yaw = std::clamp(gaze[0] + (camera_yaw - gaze[0]) * look, -32.0f, 32.0f);
      // The switch at 0.5 cannot be seen as a jump of the gaze, because the lids are still fully
      // shut at that presence.
      row.m = presence < 0.5f ? Mat4{}
                              : prep::gaze_rotation(yaw * math::kRadiansPerDegree, pitch * math::kRadiansPerDegree);
      row.b[3] = static_cast<float>(r0 + i);
      // The more closed of the two wins, so a blink can't open lids that are still shut for the
      // entrance.
      row.e[2] = std::max(blink, shut);
      row.e[3] = std::sin(pitch * math::kRadiansPerDegree) * c.eyes->lid_follow * c.eyes->radius /
                 std::max(c.scale, 1e-6f);
    }
  }
  // Must come after the last copy is in place, since the indices in l[3] and first_eye_row count
  // on the eye rows starting at r0 + n.
  rows.insert(rows.end(), eye_rows.begin(), eye_rows.end());
  state.rows = {.active = true,
                .model = c.item,
                .pairs = n,
                .first_eye_row = r0 + n,
                .instance_base = 0,
                .first_copy_row = r0};
}

}  // namespace render::cine::swarm
