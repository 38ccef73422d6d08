#pragma once
// Decoded pictures to BGRA. libswscale writes whole blocks of 8 pixels, so a
// row it writes may run up to 7 pixels past the picture's width. Into rows
// padded to 16 pixels (as shared surfaces are: 64-byte strides) it writes
// directly; into anything tighter it writes a frame FFmpeg allocated and
// padded itself, and only width x 4 bytes of each row are copied out.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

struct AVFrame;
struct SwsContext;

namespace phone_decode {

// Whether rows `stride` bytes apart leave room for the scaler's blocks.
bool scaler_fits(int width, std::size_t stride);

class BgraConverter {
 public:
  BgraConverter() = default;
  ~BgraConverter();
  BgraConverter(const BgraConverter&) = delete;
  BgraConverter& operator=(const BgraConverter&) = delete;

  // Writes `picture` as BGRA rows of width x 4 bytes, `stride` bytes apart,
  // from `out` on; `out` must hold stride x (height - 1) + width x 4 bytes.
  // Bytes between width x 4 and the stride may be written too.
  std::expected<void, std::string> convert(const AVFrame& picture, std::uint8_t* out, std::size_t stride);

 private:
  bool scale(const AVFrame& picture, std::uint8_t* out, int stride);

  SwsContext* scaler_ = nullptr;
  AVFrame* converted_ = nullptr;
};

}  // namespace phone_decode
