/*
 * Works out what a pack shows at a time `t` in ms. `frame` pairs the camera with the one grade
 * that applies, and `LinesLayer::ends_at` gives the ends of a lines layer. Results depend only on
 * the pack and `t`, and nothing is kept between calls. Camera and line keys must rise strictly in
 * ms, which parsing ensures: the first key holds before its time, the last one after its time, and
 * values between two keys are eased.
 */
#include "player/roomfx/frame.hpp"

#include <algorithm>

namespace player::roomfx {
namespace {

// Smoothstep of where `t` lies between `from` and `to` (from < t < to).
float eased(std::uint64_t from, std::uint64_t to, std::uint64_t t) {
  // The subtraction is unsigned and would wrap if `t` lay before `from`. From 1000 to 2000 at
  // 1250, `f` is 0.25 and the result 0.0625 * 2.5 = 0.15625.
  const float f = static_cast<float>(t - from) / static_cast<float>(to - from);
  return f * f * (3 - 2 * f);
}

float mix(float a, float b, float w) { return a + (b - a) * w; }

// The latest grade layer showing at `t`, with its strength; target None when none does.
Grade grade_at(const std::vector<Layer>& layers, std::uint64_t t) {
  // Walking from the back lets a layer written later win over earlier ones; two grades are never
  // blended.
  for (auto l = layers.rbegin(); l != layers.rend(); ++l) {
    const auto* g = std::get_if<GradeLayer>(&*l);
    if (!g || t < g->from || t > g->to) continue;
    float strength = 1;
    // Strength grows with the distance to the nearer end of the window. With from 0, to 1000 and
    // fade 300, `t` = 900 gives 100 / 300, about 0.33. A fade of 0 skips the division and shows at
    // full strength.
    if (g->fade != 0)
      strength = std::min(static_cast<float>(std::min(g->to - t, t - g->from)) / static_cast<float>(g->fade), 1.0f);
    // With a fade, strength is 0 exactly at `from` and `to`, and the search goes on to earlier
    // layers.
    if (strength <= 0) continue;
    Grade shown = g->grade;
    shown.strength = strength;
    return shown;
  }
  return Grade{.target = Target::None};
}

Cam camera_at(const std::vector<CamKey>& keys, std::uint64_t t) {
  if (keys.empty()) return {};
  if (t <= keys.front().ms) return keys.front().cam;
  if (t >= keys.back().ms) return keys.back().cam;
  // The returns above leave `t` strictly between the first and last key, so `b` is neither the
  // first key nor the end, and `b - 1` is valid.
  const auto b = std::upper_bound(keys.begin(), keys.end(), t, [](std::uint64_t v, const CamKey& k) { return v < k.ms; });
  const auto a = b - 1;
  const float w = eased(a->ms, b->ms, t);
  return {mix(a->cam.x, b->cam.x, w), mix(a->cam.y, b->cam.y, w), mix(a->cam.s, b->cam.s, w)};
}

}  // namespace

FrameState frame(const Pack& pack, std::uint64_t t) { return {camera_at(pack.cam, t), grade_at(pack.layers, t)}; }

// Needs at least one key, since `front` and `back` of an empty list are undefined; `lines_layer`
// refuses a layer without keys.
std::vector<End> LinesLayer::ends_at(std::uint64_t t) const {
  const auto after = std::upper_bound(keys.begin(), keys.end(), t,
                                      [](std::uint64_t v, const LinesKey& k) { return v < k.ms; });
  // Before the first key or from the last one on, that key alone holds.
  if (after == keys.begin() || after == keys.end()) return (after == keys.end() ? keys.back() : keys.front()).ends;
  const LinesKey& a = *(after - 1);
  const LinesKey& b = *after;
  const float w = eased(a.ms, b.ms, t);
  std::vector<End> ends;
  const std::size_t n = std::min(a.ends.size(), b.ends.size());
  ends.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Only two points can be mixed. A wrist has no coordinates here, so the end of the earlier key
    // is passed on as it is.
    const auto* pa = std::get_if<Point>(&a.ends[i]);
    const auto* pb = std::get_if<Point>(&b.ends[i]);
    if (pa && pb) ends.push_back(Point{mix(pa->x, pb->x, w), mix(pa->y, pb->y, w)});
    else ends.push_back(a.ends[i]);
  }
  return ends;
}

}  // namespace player::roomfx
