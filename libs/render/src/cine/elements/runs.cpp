// The run schedule, the face anchor, the float orbits and the chain frames.
#include "render/detail/cine/elements/runs.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/resources.hpp"

namespace render::cine::elements {
namespace {

namespace math = frame::math;

constexpr float kEndless = std::numeric_limits<float>::infinity();
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

constexpr std::uint64_t kReadySalt = 0x100000;
constexpr std::uint64_t kSkipSalt = 0x200000;
constexpr std::uint64_t kPickSalt = 0x300000;
constexpr std::uint64_t kLengthSalt = 0x400000;
constexpr std::uint64_t kCooldownSalt = 0x500000;
constexpr std::uint64_t kOrbitSalt = 0x1400000;  // and the next six steps of 0x100000

// A length of `min` plus a draw of 0..span bars.
std::uint64_t drawn_span(std::uint32_t a, std::uint32_t b, float u) {
  // The two bounds may come in either order. Bounds 4 and 8 with u = 0.5 give 4 + floor(0.5 x 5) =
  // 6.
  const std::uint64_t low = std::min(a, b);
  const std::uint64_t span = a > b ? a - b : b - a;
  const auto drawn = static_cast<std::uint64_t>(std::floor(static_cast<double>(u) * static_cast<double>(span + 1)));
  // The minimum holds the result at the upper bound if rounding or a draw of 1 would step past it.
  return low + std::min(drawn, span);
}

// A length or inverse length that can be divided by: finite, positive, not subnormal.
bool usable(float x) { return std::isnormal(x) && x > 0.0f; }

// Multiplies by columns and drops w without dividing, which suits affine matrices.
math::Vec3 point_of(const Mat4& m, const Vec4& p) {
  return {m.c[0][0] * p[0] + m.c[1][0] * p[1] + m.c[2][0] * p[2] + m.c[3][0] * p[3],
          m.c[0][1] * p[0] + m.c[1][1] * p[1] + m.c[2][1] * p[2] + m.c[3][1] * p[3],
          m.c[0][2] * p[0] + m.c[1][2] * p[1] + m.c[2][2] * p[2] + m.c[3][2] * p[3]};
}

}  // namespace

float unit_draw(std::uint64_t key) { return core::unit_float(core::splitmix64(key)); }

// The rotation by 32 swaps the halves of the word, so the index and salt land mostly in the high
// half before the seed is mixed in.
std::uint64_t salted_key(std::uint64_t i, std::uint64_t salt, std::uint64_t seed) {
  return std::rotl((i * 40503u) ^ salt, 32) ^ seed;
}

float keyed_draw(std::uint64_t i, std::uint64_t salt, std::uint64_t key, std::uint64_t seed) {
  // The salt is added here but XORed in salted_key, so the two can differ for the same index and
  // salt even with a key of 0.
  return unit_draw(std::rotl((i * 40503u + salt) ^ key, 32) ^ seed);
}

// Lists the runs live at this bar. "all", "auto" and "none" are reserved words; any other text is
// looked up as a part name, where the first match wins and an unknown name gives no runs.
std::vector<Run> active_runs(const ElementsRig& rig, float bar) {
  const std::size_t n = rig.parts.size();
  const std::string& active = rig.settings.active;
  std::vector<Run> runs;
  if (active == "all") {
    for (std::size_t k = 0; k < n; ++k) runs.push_back({k, 0.0f, kEndless});
  } else if (active == "auto") {
    const std::uint32_t limit = rig.settings.max_live;
    // A stored schedule is used as it stands. Otherwise the schedule is replayed from bar 0 up to
    // the current one, since a run starting later could not be live yet.
    const std::vector<Run> all =
        rig.stored_runs ? *rig.stored_runs
                        : auto_runs(rig, n, rig.seed, base::saturate_cast<std::uint32_t>(std::floor(std::fmax(bar, 0.0f))),
                                    [limit](std::uint32_t) { return limit; });
    // The start belongs to the run and the end does not, so a run of bars 4 to 8 is over at 8. The
    // index test drops stored runs that point past the part list.
    for (const Run& run : all)
      if (run.index < n && run.start <= bar && bar < run.end) runs.push_back(run);
  } else if (active != "none") {
    const auto named = std::ranges::find(rig.parts, active, &RigPart::name);
    if (named != rig.parts.end())
      runs.push_back({static_cast<std::size_t>(named - rig.parts.begin()), 0.0f, kEndless});
  }
  return runs;
}

// Replays the schedule bar by bar and starts at most one run per bar. The draws are keyed by bar
// and not taken from a running stream, so with the same seed and limits a larger last adds runs
// without changing earlier ones. Each bar still depends on the ready and open state left by those
// before it, so the replay cannot begin in the middle.
std::vector<Run> auto_runs(const ElementsRig& rig, std::size_t parts, std::uint64_t seed, std::uint32_t last,
                           const LiveLimit& limit) {
  std::vector<Run> runs;
  if (parts == 0) return runs;
  std::vector<std::uint32_t> ready = run_ready_bars(rig, seed, parts);
  const auto [r1, r2] = rig.settings.runs;
  const auto [c1, c2] = rig.settings.cooldown;
  // Every run ends after it starts, so the runs still open at a bar are the
  // live ones: counting them keeps the replay linear in the bar count.
  std::vector<std::uint64_t> open_ends;
  const std::uint32_t end = std::min(last, kLastReplayedBar);
  // The 64-bit counter lets the loop end even if the last bar is the largest 32-bit value.
  for (std::uint64_t i = 0; i <= end; ++i) {
    // Runs ending at this bar are closed before the count, so their slot can be filled in the same
    // bar.
    std::erase_if(open_ends, [i](std::uint64_t e) { return e <= i; });
    // A limit of 0 counts as 1.
    if (open_ends.size() >= std::max<std::uint32_t>(limit(static_cast<std::uint32_t>(i)), 1)) continue;
    // About three bars in ten start nothing, even with a slot free.
    if (salted_draw(i, kSkipSalt, seed) > 0.7f) continue;
    const std::vector<std::size_t> candidates = ready_manifests(ready, i);
    if (candidates.empty()) continue;
    const std::size_t m = candidates.size();
    // Three candidates and a draw of 0.5 pick index 1; the minimum below covers a draw that
    // reaches 1.
    const auto picked = static_cast<std::size_t>(static_cast<double>(m) * salted_draw(i, kPickSalt, seed));
    const std::size_t k = candidates[std::min(m - 1, picked)];
    const std::uint64_t length = std::max<std::uint64_t>(drawn_span(r1, r2, salted_draw(i, kLengthSalt, seed)), 1);
    runs.push_back({k, static_cast<float>(i), static_cast<float>(i + length)});
    open_ends.push_back(i + length);
    const std::uint64_t cooldown = drawn_span(c1, c2, salted_draw(i, kCooldownSalt, seed));
    // A run starting at bar 10 with length 4 and cooldown 3 makes the part ready again at 17, so a
    // part never overlaps itself.
    ready[k] = base::saturate_cast<std::uint32_t>(i + length + cooldown);
  }
  return runs;
}

std::vector<std::uint32_t> run_ready_bars(const ElementsRig& rig, std::uint64_t seed, std::size_t parts) {
  // The first ready bars are spread over the second cooldown value, so the parts do not all become
  // available at bar 0. A cooldown of 8 and a draw of 0.5 give bar 4.
  const double most = std::max<std::uint32_t>(rig.settings.cooldown[1], 1);
  std::vector<std::uint32_t> ready(parts);
  for (std::size_t k = 0; k < parts; ++k)
    ready[k] = base::saturate_cast<std::uint32_t>(most * salted_draw(k, kReadySalt, seed));
  return ready;
}

std::vector<std::size_t> ready_manifests(std::span<const std::uint32_t> ready, std::uint64_t bar) {
  std::vector<std::size_t> parts;
  for (std::size_t k = 0; k < ready.size(); ++k)
    if (ready[k] <= bar) parts.push_back(k);
  return parts;
}

// Derives a centre, nose point and size from the first row marked as a face by u[3] == 1. Without
// such a row the anchor is the default one.
FaceAnchor face_anchor(std::span<const ElemU> rows) {
  const auto face = std::ranges::find_if(rows, [](const ElemU& row) { return row.u[3] == 1.0f; });
  if (face == rows.end()) return {};
  const Mat4& m = face->m;
  const math::Vec3 nose = point_of(m, {face->u[0], face->u[1], face->u[2], 1.0f});
  const math::Vec3 head = point_of(m, {0.0f, 1.0f, 0.0f, 1.0f});
  const float height = math::length({m.c[1][0], m.c[1][1], m.c[1][2]}) * face->t[3];
  // With almost no height to measure by, the head point becomes the centre and the nose distance
  // sets the size, with a floor that keeps it above zero.
  if (height <= 0.0001f) return {head, nose, std::fmax(math::length(nose - head), 0.001f) * 1.05f};
  const math::Vec3 up = head - nose;
  const float span = math::length(up);
  const math::Vec3 d = usable(span) ? up * (1.0f / span) : math::Vec3{0.0f, 0.0f, -1.0f};
  // The centre lies just under half a height from the nose towards the head: a height of 2 moves
  // it 0.95 and gives size 1.
  return {nose + d * (0.475f * height), nose, 0.5f * height};
}

// Computes the position from the id, seed and beat alone, with no state kept between frames, so
// any beat can be evaluated directly.
Vec3 element_orbit_pos(const ElementsRig& rig, std::uint64_t seed, std::uint64_t id, const FaceAnchor& anchor,
                       Vec3 eye, float beat, float scale) {
  std::array<float, 7> u{};
  for (std::uint64_t k = 0; k < u.size(); ++k) u[k] = salted_draw(id, kOrbitSalt + k * 0x100000, seed);
  const float turn = u[0] < 0.5f ? -kTwoPi : kTwoPi;
  // One turn takes 24 to 48 beats, u[0] picks its direction and u[1] its starting angle.
  const float theta = turn * beat / (24.0f + 24.0f * u[2]) + kTwoPi * u[1];
  const float y =
      std::clamp(0.85f * u[3] - 0.15f + 0.25f * std::sin(kTwoPi * (u[4] + 0.0625f * beat)), -0.95f, 0.95f);
  // The clamp on y keeps the value under the root at 0.0975 or more, so the orbit never shrinks
  // onto the vertical axis.
  const float rho = std::sqrt(1.0f - y * y);
  const auto [lo, hi] = rig.settings.radius;
  const float reach = (lo + u[5] * (hi - lo)) * anchor.size;
  // The drift swings along the line from eye to nose once every 12 beats.
  const float drift = rig.settings.depth * anchor.size * std::sin(kTwoPi * (u[6] + beat / 12.0f));
  const Vec3 axis = math::normalize_or(anchor.nose - eye, {0.0f, 0.0f, -1.0f});
  Vec3 p = anchor.centre + Vec3{reach * rho * std::cos(theta), reach * y, reach * rho * std::sin(theta)} + axis * drift;
  return visual_frame_params(p, {anchor.centre, anchor.nose, anchor.size}, eye, scale, rig.settings.clear);
}

// Both spans must hold at least count entries, as they are indexed without a test.
std::vector<PathFrame> path_frames(std::span<const Vec3> points, std::size_t count, Vec3 eye,
                                   std::span<const float> values) {
  std::vector<PathFrame> frames;
  frames.reserve(count);
  for (std::size_t f = 0; f < count; ++f) {
    // The difference runs from the next point back to the previous one, so the tangent points
    // towards the start of the path. At either end the point itself stands in for the missing
    // neighbour.
    const Vec3 along = points[f == 0 ? 0 : f - 1] - points[std::min(count - 1, f + 1)];
    // Coinciding neighbours make this infinite, which usable rejects, so the fixed x tangent is
    // taken.
    const float inverse = 1.0f / math::length(along);
    const Vec3 tangent = usable(inverse) ? along * inverse : Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 view = eye - points[f];
    // Removing the tangent's share of the view leaves a normal that is square to the path and
    // faces the eye; if nothing is left, up is used.
    const Vec3 normal = math::normalize_or(view - tangent * math::dot(view, tangent), {0.0f, 1.0f, 0.0f});
    frames.push_back({points[f], tangent, normal, values[f]});
  }
  return frames;
}

}  // namespace render::cine::elements
