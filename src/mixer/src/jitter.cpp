/*
 * Evens out audio that arrives irregularly or at another rate. `Jitter::pull` gives one block per
 * call, keeps a reserve near a target, and takes one frame more or less per block to steer it;
 * running dry raises the target and steady running lowers it. `Resample` reads stereo input at a
 * fixed step with linear interpolation and carries its position and last frame over to the next
 * chunk.
 */
#include "mixer/jitter.hpp"

#include <algorithm>
#include <cmath>

namespace mixer::jitter {
namespace {
constexpr std::size_t kFrames = 240;
constexpr std::size_t kFade = 96;
constexpr std::uint64_t kUnderrunStep = 120;
constexpr std::uint64_t kOverrunFrames = 4'080;
constexpr std::uint32_t kShrinkEvery = 400;  // 2 s of blocks
constexpr std::uint64_t kShrinkStep = 12;

// Stretches or squeezes `frames` stereo frames of `in` onto the 240 of `out`,
// first and last frame kept.
void fit(std::span<const float> in, std::size_t frames, std::span<float, 480> out) {
  // Needs at least two frames, since the unsigned subtractions here and below would otherwise
  // wrap.
  const double step = static_cast<double>(frames - 1) / (kFrames - 1);
  for (std::size_t i = 0; i < kFrames; ++i) {
    const double position = static_cast<double>(i) * step;
    // Keeps `k + 1` inside the input. For 241 frames the last position is 240, so `k` is held at
    // 239 and the fraction is 1.
    const std::size_t k = std::min(static_cast<std::size_t>(position), frames - 2);
    const auto fraction = static_cast<float>(position - static_cast<double>(k));
    for (std::size_t c = 0; c < 2; ++c)
      out[2 * i + c] = in[2 * k + c] + (in[2 * (k + 1) + c] - in[2 * k + c]) * fraction;
  }
}
}  // namespace

void Jitter::pull(ring::Reader& reader, std::span<float, 480> out) {
  std::ranges::fill(out, 0.0f);
  const std::uint64_t avail = reader.unread();
  const std::uint64_t frames = avail / 2;
  const bool primed_on_entry = primed_;
  if (!primed_) {
    // Waits for the reserve plus the block about to be played.
    if (frames < target_ + kFrames) return;
    smoothed_ = static_cast<float>(frames - kFrames);
    pace_ = 0;
    primed_ = true;
  }
  // 482 samples are 241 frames, the most a block can take at the fast pace.
  if (avail < 482) {
    primed_ = false;
    target_ = std::min(target_ + kUnderrunStep, kMaxTarget);
    blocks_since_shrink_ = 0;
    for (std::size_t i = 0; i < kFade; ++i) {
      const float gain = 1.0f - static_cast<float>(i + 1) / kFade;
      // Plays the end of the last block backwards while fading out, so the sound continues from
      // its last frame without a jump.
      for (std::size_t c = 0; c < 2; ++c) out[2 * i + c] = last_block_[2 * (kFrames - 1 - i) + c] * gain;
    }
    return;
  }
  std::size_t crossfade = 0;
  if (frames > target_ + kOverrunFrames) {
    // Read before the trim: this is the audio that was due next, and it is faded into what follows
    // the cut.
    crossfade = reader.read(std::span(skip_)) / 2;
    reader.trim(target_ * 2 + 2 * kFrames);
    smoothed_ = static_cast<float>(target_);
  }
  const float current = static_cast<float>(reader.unread() / 2);
  smoothed_ += ((current - static_cast<float>(kFrames)) - smoothed_) * 0.02f;
  const auto target = static_cast<float>(target_);
  // The pace changes only well off target and holds until the target is reached again. With a
  // target of 480 frames, squeezing starts above 600 and ends at 480.
  if (pace_ == 0) {
    if (smoothed_ > target + 120.0f)
      pace_ = 1;
    else if (smoothed_ < target - 60.0f)
      pace_ = -1;
  } else if ((pace_ == 1 && target >= smoothed_) || (pace_ == -1 && smoothed_ >= target)) {
    pace_ = 0;
  }
  const std::size_t take = static_cast<std::size_t>(480 + 2 * pace_);
  const std::size_t got = reader.read(std::span(work_).first(take)) / 2;
  if (got == kFrames)
    std::ranges::copy(std::span(work_).first(480), out.begin());
  else if (got >= 2)
    fit(work_, got, out);
  if (!primed_on_entry)
    for (std::size_t i = 0; i < kFade; ++i)
      for (std::size_t c = 0; c < 2; ++c) out[2 * i + c] *= static_cast<float>(i) / kFade;
  for (std::size_t i = 0; i < crossfade; ++i) {
    const float in = static_cast<float>(i) / kFade;
    for (std::size_t c = 0; c < 2; ++c) out[2 * i + c] = out[2 * i + c] * in + skip_[2 * i + c] * (1.0f - in);
  }
  std::ranges::copy(out, last_block_.begin());
  // An underrun restarts this count. Undoing its 120 frames takes ten shrinks, about 20 s.
  if (++blocks_since_shrink_ == kShrinkEvery) {
    blocks_since_shrink_ = 0;
    target_ = std::max(target_ < kShrinkStep ? 0 : target_ - kShrinkStep, kMinTarget);
  }
}

std::expected<Resample, std::string> Resample::make(double step) {
  if (!std::isfinite(step) || !(step >= kMinStep)) {
    return std::unexpected("resample step must be a finite number from 1/48000 up");
  }
  return Resample(step);
}

void Resample::run(std::span<const float> input, std::vector<float>& output) {
  // Less than one stereo frame leaves the carried state untouched.
  if (input.size() < 2) return;
  const std::size_t frames = input.size() / 2;
  // Virtual frame 0 is the last frame of the previous chunk; frame k is input
  // frame k - 1.
  const auto at = [&](std::size_t k, std::size_t c) { return k == 0 ? previous_[c] : input[2 * (k - 1) + c]; };
  while (position_ < static_cast<double>(frames)) {
    const auto k = static_cast<std::size_t>(position_);
    const auto fraction = static_cast<float>(position_ - static_cast<double>(k));
    for (std::size_t c = 0; c < 2; ++c) output.push_back(at(k, c) + (at(k + 1, c) - at(k, c)) * fraction);
    position_ += step_;
  }
  // With step 1.5 and two frames, output falls at 0 and 1.5; the next position, 3, becomes 1, the
  // first frame of the next chunk.
  position_ -= static_cast<double>(frames);
  previous_ = {input[2 * (frames - 1)], input[2 * (frames - 1) + 1]};
}

}  // namespace mixer::jitter
