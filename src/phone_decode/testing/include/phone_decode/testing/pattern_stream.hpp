#pragma once
// H.264 streams of a known picture for the decoder's tests and benchmark,
// encoded in the process by libx264 as a phone sends them: constrained
// baseline, parameter sets in band before every IDR, Annex B.
#include <cstdint>
#include <vector>

namespace phone_decode::testing {

// Four upright bars of grey, left to right, as 8-bit luma.
inline constexpr std::uint8_t kBars[4] = {40, 100, 160, 220};
// The BGR value a bar decodes to (limited-range luma spread over 0..255).
inline constexpr int bar_bgr(int bar) { return (kBars[bar] - 16) * 255 / 219; }

struct StreamShape {
  int width = 0;
  int height = 0;
  int frames = 0;
  int key_every = 30;
  // Pixels the bars move left per picture (0: a still picture).
  int step = 0;
};

// One access unit per picture.
std::vector<std::vector<std::uint8_t>> pattern_stream(StreamShape shape);

}  // namespace phone_decode::testing
