#pragma once
// Webcam pixel layouts to packed BGRA (BT.601 limited range by vcam_core's
// arithmetic; NV12 is vcam_core::nv12_to_bgra).
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace webcam {

// Packed 4:2:2, Y0 U Y1 V, rows `stride` bytes apart. Width must be even.
std::expected<void, std::string> yuyv_to_bgra(std::span<const std::uint8_t> src, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              std::vector<std::uint8_t>& out);

// Motion-JPEG frames through TurboJPEG. One per capture; not shareable.
class MjpegDecoder {
 public:
  MjpegDecoder();
  ~MjpegDecoder();
  MjpegDecoder(const MjpegDecoder&) = delete;
  MjpegDecoder& operator=(const MjpegDecoder&) = delete;

  // Decodes one JPEG picture whose size must be `width` x `height` (the
  // size the camera was set to), so a damaged header cannot make it allocate.
  // `out` is resized to width x height x 4 bytes once the header matched.
  std::expected<void, std::string> decode(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                          std::uint32_t height, std::vector<std::uint8_t>& out);
  // The same into memory the caller holds: the first width x height x 4
  // bytes of `out` are written and nothing else.
  std::expected<void, std::string> decode_into(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                               std::uint32_t height, std::span<std::uint8_t> out);

 private:
  std::expected<void, std::string> check_header(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                                std::uint32_t height);
  std::expected<void, std::string> decompress(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                              std::uint32_t height, std::uint8_t* out);
  void* handle_;
};

}  // namespace webcam
