#pragma once
// Where decoded video frames come from: clip files and effect videos.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

#include "vcam_core/frame.hpp"

namespace vcam_core {

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;

  // (width, height) in pixels.
  virtual std::pair<std::uint32_t, std::uint32_t> size() const = 0;
  // The next frame; nothing at the end of the stream.
  virtual std::expected<std::optional<DecodedFrame>, std::string> next_frame() = 0;
  // Position in 100 ns units.
  virtual std::expected<void, std::string> seek(std::uint64_t position_100ns) = 0;
  // 0 when the decoder does not know its duration.
  virtual std::uint64_t duration_100ns() const { return 0; }
  // Takes back a frame the consumer is done with, so its buffer can be reused.
  virtual void recycle(DecodedFrame frame) { (void)frame; }
};

}  // namespace vcam_core
