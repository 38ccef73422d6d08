#pragma once
// The last step of the full mix: four buses through their faders, music and
// stage under the duck ramp, soft-clipped into one block.
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "mixer/fader.hpp"

namespace mixer::core {

inline constexpr std::size_t kBlockSamples = 480;  // 240 stereo frames, 5 ms
using Block = std::span<float, kBlockSamples>;
using ConstBlock = std::span<const float, kBlockSamples>;

// 0 when muted, else (min(level, 100) / 100)².
float fader_gain(const Fader& fader);
float fader_gain(const Faders& faders, Channel channel);

// The largest magnitude in `samples`, NaN ignored, at most 1.
float peak(std::span<const float> samples);

// Raises `cell` (a float's bits) to `value` unless it already holds more.
void raise_peak(std::atomic<std::uint32_t>& cell, float value);

struct Buses {
  ConstBlock mic;
  ConstBlock music;
  ConstBlock effects;
  ConstBlock stage;
};

struct StreamPeaks {
  float mic = 0;
  float music = 0;
  float effects = 0;
  float mix = 0;
};

// Writes soft_clip(mic·g_mic + music·g_music·h + effects·g_effects +
// stage·g_stage·h) into `out`, where the duck h moves from `duck_from` to
// `duck_to` across the block's 240 frames, reaching `duck_to` on the last.
StreamPeaks mix_stream(const Buses& buses, float duck_from, float duck_to, const Faders& faders, Block out);

}  // namespace mixer::core
