#pragma once
// Steady 5 ms blocks from a feed that arrives in bursts on a slightly
// different clock (the jitter buffer), and the linear resampler that brings
// stage sound to 48 kHz.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "mixer/ring.hpp"

namespace mixer::jitter {

class Jitter {
 public:
  static constexpr std::uint64_t kMinTarget = 180;
  static constexpr std::uint64_t kMaxTarget = 1'920;

  // `target_frames`: the backlog beyond one block to aim for at the start.
  explicit Jitter(std::uint64_t target_frames = 480) : target_(target_frames) {}

  // Fills `out` with exactly one block (240 stereo frames) from `reader`:
  // silence until enough has built up, then the audio, slightly stretched or
  // squeezed to hold the backlog near the target. An underrun fades the last
  // block out backwards and raises the target; a burst far past it is cut,
  // with a crossfade from the oldest audio dropped. Allocates nothing.
  void pull(ring::Reader& reader, std::span<float, 480> out);

  std::uint64_t target() const { return target_; }
  bool primed() const { return primed_; }

 private:
  std::array<float, 480> last_block_{};
  std::array<float, 192> skip_{};
  std::array<float, 482> work_{};
  std::uint64_t target_;
  std::uint32_t blocks_since_shrink_ = 0;
  float smoothed_ = 0.0f;
  std::int8_t pace_ = 0;  // -1: stretch 239 frames to 240; 1: squeeze 241 into 240
  bool primed_ = false;
};

// Linear interpolation between neighbouring stereo frames across chunk
// boundaries, one frame behind the input.
class Resample {
 public:
  // The smallest step a source rate in whole hertz gives: 1 Hz / 48,000.
  static constexpr double kMinStep = 1.0 / 48'000;

  // `step`: source rate / 48,000. A step below `kMinStep` or not finite is
  // refused with "resample step must be a finite number from 1/48000 up":
  // a zero or negative step would never leave a chunk, and a tinier one
  // would make billions of frames from one.
  static std::expected<Resample, std::string> make(double step);

  // Appends to `output` the 48 kHz frames of one stereo input chunk. An input
  // without a whole frame changes nothing.
  void run(std::span<const float> input, std::vector<float>& output);

 private:
  explicit Resample(double step) : step_(step) {}

  double step_;
  double position_ = 1.0;
  std::array<float, 2> previous_{0.0f, 0.0f};
};

}  // namespace mixer::jitter
