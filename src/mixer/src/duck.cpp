/*
 * Decides how far the music is turned down while someone speaks or effects play, one audio block
 * at a time. `step` follows a noise floor, scores how long the voice has stayed above it, and
 * moves the level gradually towards the deepest duck in force. Its constants are per block, so it
 * must be called exactly once for each 5 ms block.
 */
#include "mixer/duck.hpp"

#include <algorithm>
#include <cmath>

namespace mixer::duck {
namespace {
constexpr float kSilenceDb = -100.0f;
constexpr float kFloorRiseSpeaking = 0.00375f;  // dB per block
constexpr float kFloorRiseQuiet = 0.03f;
constexpr float kAboveFloorDb = 12.0f;
constexpr float kLowestThresholdDb = -30.0f;
// From zero, 40 loud blocks in a row (200 ms) reach the full score, so a short click does not
// duck.
constexpr float kScoreStep = 5.0f;
constexpr float kFullScore = 200.0f;
constexpr float kHoldMs = 600.0f;
constexpr float kBlockMs = 5.0f;
constexpr float kEffectsAudible = 0.0056234132f;  // −45 dBFS
constexpr float kDownDbPerBlock = 0.2f;           // 40 dB/s
constexpr float kUpDbPerBlock = 0.02f;            // 4 dB/s

float to_gain(float db) { return std::pow(10.0f, db / 20.0f); }
}  // namespace

bool& switch_of(Ducking& ducking, Rule rule) {
  switch (rule) {
    case Rule::VoiceMusic: return ducking.voice_music;
    case Rule::VoiceEffects: return ducking.voice_effects;
    case Rule::EffectsMusic: break;
  }
  return ducking.effects_music;
}

Ramp step(State& state, float voice_peak, float effects_peak, const Ducking& switches) {
  const float voice_db = voice_peak > 0.0f ? std::max(20.0f * std::log10(voice_peak), kSilenceDb) : kSilenceDb;
  const float rise = state.voice_score > 0.0f ? kFloorRiseSpeaking : kFloorRiseQuiet;
  // The floor drops at once to a quieter voice level but creeps upwards, more slowly still during
  // speech.
  state.noise_floor_db = std::min(state.noise_floor_db + rise, voice_db);
  const float threshold = std::max(state.noise_floor_db + kAboveFloorDb, kLowestThresholdDb);
  state.voice_score =
      std::clamp(state.voice_score + (voice_db >= threshold ? kScoreStep : -kScoreStep), 0.0f, kFullScore);

  // Once the score leaves its maximum, the hold runs out over 120 blocks.
  state.voice_hold_ms = state.voice_score == kFullScore ? kHoldMs : std::max(state.voice_hold_ms - kBlockMs, 0.0f);
  state.effects_hold_ms = effects_peak >= kEffectsAudible ? kHoldMs : std::max(state.effects_hold_ms - kBlockMs, 0.0f);

  float target = switches.voice_music && state.voice_hold_ms > 0.0f ? kVoiceDuckDb : 0.0f;
  if (switches.effects_music && state.effects_hold_ms > 0.0f) target = std::min(target, kEffectsDuckDb);

  const float old_level = state.level_db;
  state.level_db =
      old_level > target ? std::max(old_level - kDownDbPerBlock, target) : std::min(old_level + kUpDbPerBlock, target);
  return {to_gain(old_level), to_gain(state.level_db)};
}

}  // namespace mixer::duck
