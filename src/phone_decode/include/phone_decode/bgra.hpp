#pragma once
// Decoded pictures to BGRA. The scaler writes into a frame FFmpeg allocated
// and padded itself; only width x 4 bytes of each row are then copied out, so
// nothing of FFmpeg ever writes into memory sized by our own rows.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

struct AVFrame;
struct SwsContext;

namespace phone_decode {

class BgraConverter {
 public:
  BgraConverter() = default;
  ~BgraConverter();
  BgraConverter(const BgraConverter&) = delete;
  BgraConverter& operator=(const BgraConverter&) = delete;

  // Writes `picture` as BGRA rows of width x 4 bytes, `stride` bytes apart,
  // from `out` on; `out` must hold stride x (height - 1) + width x 4 bytes.
  std::expected<void, std::string> convert(const AVFrame& picture, std::uint8_t* out, std::size_t stride);

 private:
  SwsContext* scaler_ = nullptr;
  AVFrame* converted_ = nullptr;
};

}  // namespace phone_decode
