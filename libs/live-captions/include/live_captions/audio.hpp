#pragma once
// Turns microphone audio into what the speech service reads: mono 16-bit
// signed little-endian PCM at the service's rate. Pure computation, no failures.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace live_captions::audio {

// Converts a mono stream from one rate to another, fed in chunks of any size.
// Downsampling first runs a 31-tap low-pass filter (Blackman-windowed sinc,
// cut at 90 % of the output's Nyquist frequency); both directions then
// interpolate linearly. A rate of 0 is taken as 1.
class Resampler {
 public:
  static constexpr std::size_t kTaps = 31;

  Resampler(std::uint32_t from_rate, std::uint32_t to_rate);

  // Appends the resampled samples of `input` to `output`.
  void run(std::span<const float> input, std::vector<float>& output);

  // Samples waiting for interpolation (for tests of the carried state).
  const std::vector<float>& filtered() const { return filtered_; }
  const std::array<float, kTaps>& taps() const { return taps_; }

 private:
  std::uint32_t from_rate_;
  std::uint32_t to_rate_;
  bool filter_;
  std::array<float, kTaps> taps_{};
  std::vector<float> history_;
  std::vector<float> filtered_;
  double pos_ = 0;
  double step_;
};

// Appends each sample, clamped to [-1, 1] and scaled by 32767 (halves away
// from zero; NaN gives 0), as a 16-bit little-endian value.
void to_pcm_s16le(std::span<const float> samples, std::vector<std::uint8_t>& out);

}  // namespace live_captions::audio
