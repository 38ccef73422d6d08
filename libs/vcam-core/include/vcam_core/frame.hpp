#pragma once
// Frames handed between the camera sources, the decoders, the compositor and
// the virtual-camera sink.
#include <cstdint>
#include <span>
#include <vector>

namespace vcam_core {

struct FrameSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const FrameSize&) const = default;
};

// Every frame the studio composes and sends to the camera: portrait 1080 x 1920.
inline constexpr FrameSize kOutputSize{1080, 1920};

// How the bytes of a frame are laid out.
enum class PixelFormat : std::uint8_t {
  Nv12 = 0,  // 8-bit luma plane, then an interleaved Cb/Cr plane at half resolution
  Bgra = 1,  // 4 bytes a pixel, blue first, rows packed end to end
};

// A borrowed frame handed to a sink; the sink does not keep the bytes.
struct SinkFrame {
  std::span<const std::uint8_t> data;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelFormat format = PixelFormat::Bgra;
};

// An owned decoded picture. A frame with no bytes is a phone picture that
// lives only on the GPU, in the phone lane `lane`.
struct DecodedFrame {
  std::vector<std::uint8_t> data;
  std::uint64_t pts = 0;  // 100 ns units; 0 when the source has no time
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t lane = 0;
  PixelFormat format = PixelFormat::Bgra;

  bool is_bgra() const { return format == PixelFormat::Bgra; }
  // Non-zero size, BGRA, and at least width x height x 4 bytes.
  bool is_full_bgra() const {
    return width != 0 && height != 0 && is_bgra() &&
           data.size() / 4 / width >= height;  // no overflow for any size
  }
};

}  // namespace vcam_core
