/*
 * Converts float samples between rates and packs them as 16-bit PCM. Downsampling first runs a
 * low-pass filter, then both directions interpolate linearly between neighbouring samples. The
 * resampler carries filter history, unread samples and a fractional read position from one `run`
 * to the next, so the blocks of a stream must go through the same object in order.
 */
#include "live_captions/audio.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace live_captions::audio {
namespace {

constexpr std::size_t kHistory = Resampler::kTaps - 1;

std::array<float, Resampler::kTaps> design_low_pass(std::uint32_t from_rate, std::uint32_t to_rate) {
  constexpr double pi = std::numbers::pi;
  // The cutoff is nine tenths of the target's Nyquist frequency, in cycles per input sample: 48000
  // to 16000 Hz gives 0.15, or 7200 Hz.
  const double fc = static_cast<double>(to_rate) * 0.5 / from_rate * 0.9;
  std::array<double, Resampler::kTaps> h{};
  double sum = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const double n = static_cast<double>(i) - 15.0;
    const double sinc = n == 0 ? 2 * fc : std::sin(2 * pi * fc * n) / (pi * n);
    const double window = 0.42 - 0.5 * std::cos(2 * pi * i / 30.0) + 0.08 * std::cos(4 * pi * i / 30.0);
    h[i] = sinc * window;
    sum += h[i];
  }
  std::array<float, Resampler::kTaps> taps{};
  // Dividing by the sum gives a constant signal unit gain.
  for (std::size_t i = 0; i < h.size(); ++i) taps[i] = static_cast<float>(h[i] / sum);
  return taps;
}

}  // namespace

Resampler::Resampler(std::uint32_t from_rate, std::uint32_t to_rate)
    : from_rate_(std::max(from_rate, 1u)),
      to_rate_(std::max(to_rate, 1u)),
      filter_(from_rate_ > to_rate_),
      history_(kHistory, 0.0f),
      step_(static_cast<double>(from_rate_) / to_rate_) {
  if (filter_) taps_ = design_low_pass(from_rate_, to_rate_);
}

void Resampler::run(std::span<const float> input, std::vector<float>& output) {
  if (from_rate_ == to_rate_) {
    output.insert(output.end(), input.begin(), input.end());
    return;
  }
  if (filter_) {
    history_.insert(history_.end(), input.begin(), input.end());
    for (std::size_t p = 0; p + kTaps <= history_.size(); ++p) {
      float sum = 0;
      for (std::size_t k = 0; k < kTaps; ++k) sum += history_[p + k] * taps_[k];
      filtered_.push_back(sum);
    }
    // What stays is one sample short of a full filter span, so each new input sample yields one
    // filtered sample.
    history_.erase(history_.begin(), history_.end() - kHistory);
  } else {
    filtered_.insert(filtered_.end(), input.begin(), input.end());
  }
  while (static_cast<double>(filtered_.size()) > pos_ + 1) {
    const auto i = static_cast<std::size_t>(pos_);
    const float a = filtered_[i];
    const float b = filtered_[i + 1];
    output.push_back(a + (b - a) * static_cast<float>(pos_ - static_cast<double>(i)));
    pos_ += step_;
  }
  // The position may lie past the data: with step 3 and five samples from position 0, it ends at
  // 6, all five are dropped and 1 carries over.
  const std::size_t consumed = std::min(static_cast<std::size_t>(pos_), filtered_.size());
  filtered_.erase(filtered_.begin(), filtered_.begin() + static_cast<std::ptrdiff_t>(consumed));
  pos_ -= static_cast<double>(consumed);
}

void to_pcm_s16le(std::span<const float> samples, std::vector<std::uint8_t>& out) {
  out.reserve(out.size() + samples.size() * 2);
  for (float x : samples) {
    // NaN would pass through the clamp, and its conversion to an integer is undefined.
    const float clamped = std::isnan(x) ? 0.0f : std::clamp(x, -1.0f, 1.0f);
    // std::round takes halves away from zero; the clamp keeps it inside 16 bits.
    const auto value = static_cast<std::int16_t>(std::round(clamped * 32767.0f));
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
}

}  // namespace live_captions::audio
