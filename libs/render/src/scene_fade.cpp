/*
 * Runs the crossfade between two slots: how far it has come, which slots to draw and what the
 * present pass is told. crossfade_step comes first in a frame, as the other two depend on its
 * result.
 */
#include "render/detail/scene_fade.hpp"

#include <algorithm>
#include <cmath>

namespace render {

FadeStep crossfade_step(SceneFade& fade, float t) {
  switch (fade.phase) {
    case SceneFade::Phase::None: return {};
    case SceneFade::Phase::Pending:
      fade.phase = SceneFade::Phase::Running;
      // The clock starts at the first frame after the switch, so loading time does not shorten the
      // fade. From start 10 with duration 2, time 11 gives 0.5 and time 12 ends it.
      fade.start = t;
      break;
    case SceneFade::Phase::Running: break;
  }
  const float progress = std::clamp((t - fade.start) / fade.duration, 0.0f, 1.0f);
  if (progress >= 1.0f) {
    fade.phase = SceneFade::Phase::None;
    return {false, 1.0f, true};
  }
  return {true, progress, false};
}

// Frame 0 draws the new slot, and the outgoing one too if it has no scene. After that the slots
// take turns: frame 1 outgoing, frame 2 shown, frame 3 outgoing.
std::vector<std::uint32_t> choose_slots(SceneFade& fade, bool running, std::uint32_t shown,
                                        bool outgoing_has_scene) {
  if (!running) return {shown};
  const std::uint32_t outgoing = 1 - shown;
  const std::uint32_t k = fade.frames++;
  if (k == 0) {
    if (outgoing_has_scene) return {shown};
    return {outgoing, shown};
  }
  if (k % 2 == 1) return {outgoing};
  return {shown};
}

Params present_params(const SceneFade& fade, const FadeStep& step, std::uint32_t width, std::uint32_t height) {
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  if (!step.running) return {{1.0f, 0.0f, 0.0f, aspect}};
  // The top 24 bits fit a float exactly and are scaled into 0 up to but not including 1, so 2^23
  // becomes 0.5.
  const float seed = std::ldexp(static_cast<float>(fade.seed >> 40), -24);
  return {{step.progress, static_cast<float>(fade.wipe), seed, aspect}};
}

}  // namespace render
