#pragma once
// A phone's microphone track: Opus packets decoded to 48 kHz stereo floats,
// handed to the mixer's lane, with the RMS level of every 100 ms or more.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct OpusDecoder;

namespace phonecam_rtc::imp {

// Where decoded samples go: lane, interleaved samples, channel count.
using PcmSink = std::function<void(unsigned lane, std::span<const float> samples, unsigned channels)>;

class Mic {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kChannels = 2;
  static constexpr int kMaxFrames = 5760;   // 120 ms, the longest Opus packet
  static constexpr std::uint64_t kLevelFrames = 4800;  // 100 ms

  // Fails with libopus's text when no decoder can be made.
  static std::expected<Mic, std::string> make(std::size_t lane, PcmSink sink);

  // Decodes one RTP payload and hands its samples to the sink. The level
  // (RMS, single precision) once 100 ms or more were decoded since the last
  // one; none for an empty payload or one that does not decode.
  std::optional<float> packet(std::span<const std::uint8_t> payload);

 private:
  struct Free {
    void operator()(OpusDecoder* decoder) const;
  };
  Mic(std::unique_ptr<OpusDecoder, Free> decoder, std::size_t lane, PcmSink sink);

  std::unique_ptr<OpusDecoder, Free> decoder_;
  std::vector<float> buf_;
  unsigned lane_;
  PcmSink sink_;
  std::uint64_t frames_ = 0;
  float sumsq_ = 0;
};

}  // namespace phonecam_rtc::imp
