#include "phonecam_rtc/mic.hpp"

#include <cmath>
#include <limits>

#include <opus.h>

namespace phonecam_rtc::imp {

void Mic::Free::operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }

Mic::Mic(std::unique_ptr<OpusDecoder, Free> decoder, std::size_t lane, PcmSink sink)
    : decoder_(std::move(decoder)),
      buf_(std::size_t{kMaxFrames} * kChannels, 0.0f),
      lane_(static_cast<unsigned>(lane)),
      sink_(std::move(sink)) {}

std::expected<Mic, std::string> Mic::make(std::size_t lane, PcmSink sink) {
  int error = OPUS_OK;
  std::unique_ptr<OpusDecoder, Free> decoder(opus_decoder_create(kRate, kChannels, &error));
  if (!decoder || error != OPUS_OK) return std::unexpected(std::string(opus_strerror(error)));
  return Mic(std::move(decoder), lane, std::move(sink));
}

std::optional<float> Mic::packet(std::span<const std::uint8_t> payload) {
  if (payload.empty()) return std::nullopt;
  if (payload.size() > static_cast<std::size_t>(std::numeric_limits<opus_int32>::max())) return std::nullopt;
  const int frames = opus_decode_float(decoder_.get(), payload.data(), static_cast<opus_int32>(payload.size()),
                                       buf_.data(), kMaxFrames, 0);
  if (frames < 0) return std::nullopt;
  const std::span<const float> samples(buf_.data(), static_cast<std::size_t>(frames) * kChannels);
  sink_(lane_, samples, kChannels);
  for (const float sample : samples) sumsq_ += sample * sample;
  frames_ += static_cast<std::uint64_t>(frames);
  if (frames_ < kLevelFrames) return std::nullopt;
  const float level = std::sqrt(sumsq_ / static_cast<float>(2 * frames_));
  sumsq_ = 0;
  frames_ = 0;
  return level;
}

}  // namespace phonecam_rtc::imp
