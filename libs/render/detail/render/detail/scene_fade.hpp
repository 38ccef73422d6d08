#pragma once
// The crossfade between the renderer's two scene slots: its progress per
// frame, which slots a frame renders, and the output stage's uniform that
// mixes the two slot images. Pure; the renderer applies the results.
#include <cstdint>
#include <vector>

#include "render/detail/records.hpp"

namespace render {

struct SceneFade {
  enum class Phase : std::uint8_t { None, Pending, Running };
  Phase phase = Phase::None;
  float start = 0.0f;  // song time of the crossfade's first frame
  std::uint64_t seed = 0;
  float duration = 1.0f;  // seconds, above 0
  std::uint32_t frames = 0;  // frames rendered since the crossfade started
  std::int8_t wipe = 0;     // 0 plain crossfade; the output stage knows 1..7
};

struct FadeStep {
  bool running = false;
  float progress = 1.0f;  // weight of the incoming image
  bool clear_outgoing = false;  // the crossfade ended in this frame
};

// Advances `fade` to song time `t`. A time before `start` gives progress 0
// without restarting the crossfade.
FadeStep crossfade_step(SceneFade& fade, float t);

// The slots one frame renders, in order: the one on screen without a
// crossfade; during one, alternately the outgoing and the incoming slot,
// with the first frame also drawing an outgoing slot that has no scene of its
// own (so its image holds its clips or black). Counts the crossfade's frames.
std::vector<std::uint32_t> choose_slots(SceneFade& fade, bool running, std::uint32_t shown,
                                        bool outgoing_has_scene);

// The output stage's uniform for this frame.
Params present_params(const SceneFade& fade, const FadeStep& step, std::uint32_t width, std::uint32_t height);

}  // namespace render
