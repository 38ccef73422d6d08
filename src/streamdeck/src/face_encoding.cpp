#include "streamdeck/face_encoding.hpp"

#include <cstddef>

#include "player/frame/jpeg.hpp"

namespace streamdeck {
namespace {

constexpr std::size_t kBmpHeaderSize = 54;
constexpr std::int32_t kBmpPixelsPerMetre = 3780;  // 96 dots per inch

// The source pixel that output pixel (x, y) shows: first the flip, then the
// rotation picks the source.
struct Source {
  std::uint32_t column;
  std::uint32_t row;
};
Source source_of(const FaceSpec& spec, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t last = spec.size - 1;
  std::uint32_t fx = x, fy = y;
  if (spec.flip == 1) {
    fx = last - x;
  } else if (spec.flip != 0) {
    fx = last - x;
    fy = last - y;
  }
  if (spec.rotation == 0) return {fx, fy};
  if (spec.rotation == 2) return {last - fy, fx};
  return {fy, last - fx};
}

// The face in the model's orientation, as 4 bytes per pixel in the order
// `order` gives for red, green and blue (the fourth byte opaque).
struct ChannelOrder {
  std::size_t red, green, blue;
};
std::vector<std::uint8_t> oriented(const FaceSpec& spec, std::span<const std::uint8_t> rgb, ChannelOrder order) {
  const std::uint32_t n = spec.size;
  std::vector<std::uint8_t> out(std::size_t{n} * n * 4, 0xFF);
  for (std::uint32_t y = 0; y < n; ++y) {
    for (std::uint32_t x = 0; x < n; ++x) {
      const Source from = source_of(spec, x, y);
      const std::uint8_t* pixel = rgb.data() + (std::size_t{from.row} * n + from.column) * 3;
      std::uint8_t* to = out.data() + (std::size_t{y} * n + x) * 4;
      to[order.red] = pixel[0];
      to[order.green] = pixel[1];
      to[order.blue] = pixel[2];
    }
  }
  return out;
}

void put_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP, rows stored bottom-up, each pixel blue, green, red.
std::vector<std::uint8_t> bmp(const FaceSpec& spec, std::span<const std::uint8_t> rgb) {
  const std::uint32_t n = spec.size;
  const std::vector<std::uint8_t> bgrx = oriented(spec, rgb, {2, 1, 0});
  const std::uint32_t stride = (n * 3 + 3) / 4 * 4;
  const std::uint32_t image_size = stride * n;
  std::vector<std::uint8_t> out;
  out.reserve(kBmpHeaderSize + image_size);
  out.push_back('B');
  out.push_back('M');
  put_le(out, image_size + kBmpHeaderSize, 4);
  put_le(out, 0, 4);
  put_le(out, kBmpHeaderSize, 4);
  put_le(out, 40, 4);  // info header size
  put_le(out, n, 4);   // width
  put_le(out, n, 4);   // height, positive: bottom-up
  put_le(out, 1, 2);   // planes
  put_le(out, 24, 2);  // bits per pixel
  put_le(out, 0, 4);   // no compression
  put_le(out, image_size, 4);
  put_le(out, kBmpPixelsPerMetre, 4);
  put_le(out, kBmpPixelsPerMetre, 4);
  put_le(out, 0, 4);  // colours used
  put_le(out, 0, 4);  // important colours
  for (std::uint32_t y = n; y-- > 0;) {
    const std::uint8_t* row = bgrx.data() + std::size_t{y} * n * 4;
    for (std::uint32_t x = 0; x < n; ++x) out.insert(out.end(), row + x * 4, row + x * 4 + 3);
    out.resize(out.size() + (stride - n * 3), 0);
  }
  return out;
}

std::vector<std::uint8_t> jpeg(const FaceSpec& spec, std::span<const std::uint8_t> rgb) {
  const std::vector<std::uint8_t> bgra = oriented(spec, rgb, {2, 1, 0});
  auto encoded = player::frame::bgra_jpeg(bgra, spec.size, spec.size, 1, kFaceJpegQuality);
  if (!encoded) return {};
  return std::move(*encoded);
}

}  // namespace

std::vector<std::uint8_t> encode_face(const FaceSpec& spec, std::span<const std::uint8_t> rgb) {
  if (spec.size == 0 || rgb.size() != std::size_t{spec.size} * spec.size * 3) return {};
  return spec.jpeg ? jpeg(spec, rgb) : bmp(spec, rgb);
}

}  // namespace streamdeck
