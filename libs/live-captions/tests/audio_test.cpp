/*
 * Checks two steps on the way from captured float samples to bytes: the rate change in Resampler
 * and the 16-bit conversion in to_pcm_s16le. Both append to a vector the caller owns, so a test
 * can feed many chunks into one output. Resampler also keeps state between runs, which is why the
 * tests look at leftover samples, chunk sizes and the first outputs apart from the settled ones.
 */
#include "live_captions/audio.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace live_captions::audio {
namespace {

TEST(Resampler, EqualRatesPassSamplesThroughBitForBit) {
  // Negative zero and the smallest denormal are here because arithmetic or flushing could change
  // them unnoticed.
  const std::vector<float> input = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(), 3.5f, -1e30f};
  Resampler resampler(48000, 48000);
  std::vector<float> output;
  resampler.run(input, output);
  ASSERT_EQ(output.size(), input.size());
  // Compares bytes, since == takes -0.0f and 0.0f as equal; the size assertion above keeps memcmp
  // within both buffers.
  EXPECT_EQ(std::memcmp(output.data(), input.data(), input.size() * sizeof(float)), 0);
}

TEST(Resampler, CountsAndCarriedState) {
  struct Case {
    std::uint32_t from, to;
    std::size_t input, output, left;
  };
  const Case cases[] = {
      {48000, 16000, 480, 160, 0},  // downsampling leaves nothing waiting
      {8000, 16000, 80, 158, 1},    // upsampling keeps the last sample for the next chunk
      {0, 1, 10, 10, 1},            // a rate of 0 is taken as 1: equal rates after that
  };
  for (const Case& c : cases) {
    Resampler resampler(c.from, c.to);
    std::vector<float> output;
    resampler.run(std::vector<float>(c.input, 0.25f), output);
    EXPECT_EQ(output.size(), c.output) << c.from << " to " << c.to;
    if (c.from != 0) {
      EXPECT_EQ(resampler.filtered().size(), c.left) << c.from << " to " << c.to;
    }
  }
}

TEST(Resampler, ChunkSizesDoNotChangeTheResult) {
  std::vector<float> input(1000);
  for (std::size_t i = 0; i < input.size(); ++i) input[i] = std::sin(0.05f * static_cast<float>(i));
  Resampler whole(44100, 16000);
  std::vector<float> expected;
  whole.run(input, expected);
  Resampler pieces(44100, 16000);
  std::vector<float> output;
  // Chunk sizes run 1, 2, .. 37 and start again at 1. The last chunk starts at 979 with n = 24 and
  // is cut to the 21 samples left.
  for (std::size_t at = 0, n = 1; at < input.size(); at += n, n = n % 37 + 1)
    pieces.run(std::span(input).subspan(at, std::min(n, input.size() - at)), output);
  EXPECT_EQ(output, expected);
}

TEST(Resampler, ConstantOneSettlesToOneOnceTheHistoryIsFull) {
  Resampler resampler(48000, 16000);
  float sum = 0;
  for (float tap : resampler.taps()) sum += tap;
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  std::vector<float> output;
  resampler.run(std::vector<float>(480, 1.0f), output);
  // Output k reads filtered sample 3k, which covers input 3k - 30 .. 3k.
  EXPECT_LT(output[0], 0.5f);
  // Output 10 is the first whose window, inputs 0 to 30, lies wholly inside the signal.
  for (std::size_t k = 10; k < output.size(); ++k) EXPECT_NEAR(output[k], 1.0f, 1e-5f) << k;
}

double amplitude_after_downsampling(double frequency) {
  constexpr int kRate = 48000;
  std::vector<float> input(kRate / 2);
  for (std::size_t i = 0; i < input.size(); ++i)
    input[i] = static_cast<float>(std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / kRate));
  Resampler resampler(kRate, 16000);
  std::vector<float> output;
  resampler.run(input, output);
  float peak = 0;
  for (std::size_t k = 1000; k < output.size(); ++k) peak = std::max(peak, std::abs(output[k]));
  return peak;
}

TEST(Resampler, KeepsSpeechAndRemovesWhatWouldFoldBack) {
  EXPECT_NEAR(amplitude_after_downsampling(1000), 1.0, 0.01);
  // 12 kHz is above half the output rate and would fold back to 16 - 12 = 4 kHz; -40 dB means a
  // peak below 0.01.
  EXPECT_LT(20 * std::log10(amplitude_after_downsampling(12000)), -40.0);
}

TEST(Pcm, ScalesRoundsAndClamps) {
  const std::pair<float, std::int16_t> cases[] = {
      {1.0f, 32767},   {-1.0f, -32767},     {0.5f, 16384}, {-0.5f, -16384}, {2.0f, 32767}, {-2.0f, -32767},
      {0.0f, 0},       {std::nanf(""), 0},
  };
  for (auto [sample, value] : cases) {
    // The byte already present shows that the sample is appended: one old byte plus two new ones.
    std::vector<std::uint8_t> out = {0xAA};
    to_pcm_s16le(std::span(&sample, 1), out);
    ASSERT_EQ(out.size(), 3u);
    // Unsigned, so that the shift gives a plain high byte: -32767 is 0x8001, stored as 0x01, 0x80.
    const auto bits = static_cast<std::uint16_t>(value);
    EXPECT_EQ(out[1], bits & 0xFF) << sample;
    EXPECT_EQ(out[2], bits >> 8) << sample;
  }
  std::vector<std::uint8_t> one;
  const float full = 1.0f;
  to_pcm_s16le(std::span(&full, 1), one);
  EXPECT_EQ(one, (std::vector<std::uint8_t>{0xFF, 0x7F}));
}

}  // namespace
}  // namespace live_captions::audio
