#pragma once
// The video-file decoder of the player's clips and effect videos: BGRA
// frames of a file's first video track, times in 100 ns units.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vcam_core/decoder.hpp"
#include "vcam_core/file_decoder.hpp"

namespace vcam_core {

class AvDecoder final : public VideoDecoder {
 public:
  // Fails with "cannot open {path}: {reason}".
  static std::expected<std::unique_ptr<AvDecoder>, std::string> open(const std::filesystem::path& path);

  std::pair<std::uint32_t, std::uint32_t> size() const override { return {width_, height_}; }
  // Fails with "decode failed: {reason}".
  std::expected<std::optional<DecodedFrame>, std::string> next_frame() override;
  // Fails with "seek failed: {reason}". Past the end is clamped to the end.
  std::expected<void, std::string> seek(std::uint64_t position_100ns) override;
  // Frames given back are decoded into again, so a playing clip allocates
  // no buffer per frame; buffers of another size are let go.
  void recycle(DecodedFrame frame) override;
  // duration_100ns keeps the default: the player plays clips to their end
  // rather than by a known length.

 private:
  AvDecoder(std::unique_ptr<FileDecoder> file, std::uint32_t width, std::uint32_t height)
      : file_(std::move(file)), width_(width), height_(height) {}
  std::unique_ptr<FileDecoder> file_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<std::vector<std::uint8_t>> spare_;
};

}  // namespace vcam_core
