/*
 * Sums the microphone, music, effects and stage buses into the stream block, with faders, ducking
 * and a soft clip, and supplies the gain and peak helpers around it. Ducking applies to music and
 * stage only.
 */
#include "mixer/mix_stream.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "mixer/soft_clip.hpp"

namespace mixer::core {

float fader_gain(const Fader& fader) {
  if (fader.muted) return 0.0f;
  const float level = static_cast<float>(std::min<std::uint8_t>(fader.level, 100)) / 100.0f;
  // Squared, so level 50 gives a gain of 0.25.
  return level * level;
}

float fader_gain(const Faders& faders, Channel channel) {
  return fader_gain(faders[static_cast<std::size_t>(channel)]);
}

float peak(std::span<const float> samples) {
  float most = 0.0f;
  // fmax ignores a NaN.
  for (const float x : samples) most = std::fmax(most, std::fabs(x));
  return std::fmin(most, 1.0f);
}

void raise_peak(std::atomic<std::uint32_t>& cell, float value) {
  std::uint32_t seen = cell.load();
  // A failed exchange reloads `seen`, so a higher peak stored meanwhile is kept.
  while (std::bit_cast<float>(seen) < value && !cell.compare_exchange_weak(seen, std::bit_cast<std::uint32_t>(value))) {
  }
}

StreamPeaks mix_stream(const Buses& buses, float duck_from, float duck_to, const Faders& faders, Block out) {
  const float g_music = fader_gain(faders, Channel::Music);
  const float g_mic = fader_gain(faders, Channel::Mic);
  const float g_effects = fader_gain(faders, Channel::Effects);
  const float g_stage = fader_gain(faders, Channel::Stage);
  constexpr float kFrames = kBlockSamples / 2;
  for (std::size_t i = 0; i < kBlockSamples; ++i) {
    const float frame = static_cast<float>(i / 2);
    // Both samples of a frame share one value, and the last frame lands on `duck_to`, where the
    // next block's ramp begins.
    const float duck = duck_from + (duck_to - duck_from) * (frame + 1.0f) / kFrames;
    out[i] = soft_clip(buses.mic[i] * g_mic + buses.music[i] * g_music * duck + buses.effects[i] * g_effects +
                       buses.stage[i] * g_stage * duck);
  }
  // The bus peaks are taken before the faders, the mix peak after the clip.
  return {peak(buses.mic), peak(buses.music), peak(buses.effects), peak(out)};
}

}  // namespace mixer::core
