/*
 * Builds one frame of prism values from a field's settings, the seed, the overrides, the active
 * effects and a beat. `frame` mixes the seed with the field's own seed into one key, and the
 * mirror, shatter and steps values draw from that key under separate salts. Nothing here is stored
 * between calls. `PrismGlitch` works on its own: it gates the audio levels into four drives and
 * turns the beat into a step number.
 */
#include "core/prism_frame.hpp"

#include <algorithm>
#include <cmath>

#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "world_steps.hpp"

namespace core::prism {
namespace {

constexpr std::uint64_t kFrameSalt = 0x9E15A1;
constexpr std::uint64_t kMirrorSalt = 71;
constexpr std::uint64_t kShatterSalt = 51;
constexpr std::uint64_t kStepsSalt = 61;

// Effect numbers: positions in the field's effect list.
enum Effect : std::size_t { Shatter, Wave, Lens, Steps, Mirror, DepthFlip };

}  // namespace

PrismFrame frame(const PrismField& field, std::uint64_t seed, const worlds::Overrides& overrides,
                 const worlds::ActiveFx& active, float beat) {
  const std::uint64_t m = keyed_hash(seed, keyed_hash(field.seed, kFrameSalt));
  const auto gain = [&](Effect effect) { return worlds::fx_gain(active, effect, beat, field.fx.ease_beats); };
  PrismFrame out;
  // A look beyond the last one takes the last entry, so the table is not read past its end.
  out.shape = kLookShapes[std::min(overrides.look.value_or(field.look), kLookShapes.size() - 1)];
  if (const float mirror = gain(Mirror); mirror > 0.0f) {
    const worlds::StepChoice folds = worlds::two_beat_choice(m, kMirrorSalt, kFoldCounts.size(), beat);
    out.mirror_from = kFoldCounts[folds.from];
    out.mirror_to = kFoldCounts[folds.to];
    out.mirror_blend = folds.blend;
    out.mirror = mirror;
  }
  out.shatter = std::fabs(worlds::stepped(m, kShatterSalt, beat, 1.0f, 0.25f)) * gain(Shatter);
  out.wave = gain(Wave);
  out.lens = gain(Lens);
  out.depth_flip = gain(DepthFlip);
  out.steps = gain(Steps) * 0.45f * worlds::stepped(m, kStepsSalt, beat, 1.0f, 0.2f);
  // Spin and travel are products of the beat, not sums over frames, so a jump to another beat
  // needs no history. A change of speed therefore moves travel at once: at beat 100, going from
  // 0.1 to 0.2 takes it from 10 to 20.
  out.spin = field.spin * beat;
  out.travel = field.speed * beat;
  out.presence = worlds::presence(overrides, field.presence);
  out.intro = worlds::intro(field.intro_bars, beat);
  return out;
}

PrismCounts counts(const PrismField& field) {
  return {worlds::quality_count(field.slices, field.quality, 8, 160), std::clamp<std::uint32_t>(field.per, 2, 24)};
}

// `quiet` holds the level where the gate starts to open and the width of its ramp: with {0.2,
// 0.4}, a level of 0.4 passes 0.5 to `smooth`. The 0.01 floor avoids a division by zero.
float PrismGlitch::gate(float level) const { return smooth((level - quiet[0]) / std::fmax(quiet[1], 0.01f)); }

// The rate is held to 0.25..1, so a step lasts between one and four beats: at rate 0.5, beat 5 is
// in step 2.
float PrismGlitch::step(float beat) const { return std::floor(std::fmin(std::fmax(rate, 0.25f), 1.0f) * beat); }

// A band weight of up to 2 can lift a weak level, and the product is then capped at 1: with `open`
// at 0.5, weight 2 and level 0.8 give 0.8.
std::array<float, 4> PrismGlitch::drives(const std::array<float, 4>& levels, float level) const {
  const float open = gate(level) * unit_clamp(amount);
  std::array<float, 4> out{};
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = std::fmin(open * std::fmin(std::fmax(bands[i], 0.0f), 2.0f) * unit_clamp(levels[i]), 1.0f);
  return out;
}

}  // namespace core::prism
