/*
 * Packs RGBA frames row by row into run-length code and unpacks them again. Each step of a row
 * holds a 16-bit count of zero pixels to skip, a 16-bit count of pixels to write, and then either
 * one pixel to repeat or that many literal pixels. Runs do not cross rows, so the decoder can
 * check each step against the row width. Encoder and decoder must change together, since the code
 * carries no sizes of its own.
 */
#include "show_trans/clip/frame_code.hpp"

#include <cstring>

#include "base/panic.hpp"

namespace show_trans::clip {
namespace {

// Marks a count as a fill. It takes the top bit, so a run length has to fit in the lower 15 bits.
constexpr std::uint16_t kFillFlag = 0x8000;

std::uint32_t pixel_at(const std::uint8_t* row, std::uint32_t x) {
  std::uint32_t p;
  // The copy avoids an unaligned read. The value is compared with other pixels or with 0, so the
  // machine's byte order does not matter.
  std::memcpy(&p, row + std::size_t{x} * 4, 4);
  return p;
}

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::uint16_t get_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Whether the eight pixels from x lie in the row and are identical.
bool starts_fill(const std::uint8_t* row, std::uint32_t x, std::uint32_t width) {
  // Also covers x == width, where encode_row arrives after trailing zeros: nothing is read past
  // the row.
  if (width - x < 8) return false;
  const std::uint32_t first = pixel_at(row, x);
  for (std::uint32_t i = 1; i < 8; ++i)
    if (pixel_at(row, x + i) != first) return false;
  return true;
}

// Three zero pixels, ten equal ones and two different ones become (skip 3, fill 10, one pixel) and
// (skip 0, literal 2, two pixels): 20 bytes instead of 60.
void encode_row(const std::uint8_t* row, std::uint32_t width, std::vector<std::uint8_t>& out) {
  std::uint32_t p = 0;
  while (p < width) {
    std::uint32_t skip = 0;
    while (p < width && skip < kMaxRun && pixel_at(row, p) == 0) ++p, ++skip;
    put_u16(out, skip);
    // After a skip cut off at kMaxRun the next pixels can still be zero; eight or more of them are
    // then written as a fill, fewer as an empty literal followed by another skip.
    if (starts_fill(row, p, width)) {
      const std::uint32_t pixel = pixel_at(row, p);
      std::uint32_t n = 0;
      while (p + n < width && n < kMaxRun && pixel_at(row, p + n) == pixel) ++n;
      put_u16(out, n | kFillFlag);
      out.insert(out.end(), row + std::size_t{p} * 4, row + std::size_t{p} * 4 + 4);
      p += n;
      continue;
    }
    std::uint32_t n = 0;
    if (p < width && pixel_at(row, p) != 0) {
      n = 1;
      while (p + n < width && n < kMaxRun) {
        const std::uint32_t q = p + n;
        // A literal stops where a skip or a fill can take over, so the next step starts exactly
        // there.
        if (pixel_at(row, q) == 0 || starts_fill(row, q, width)) break;
        ++n;
      }
    }
    put_u16(out, n);
    out.insert(out.end(), row + std::size_t{p} * 4, row + std::size_t{p + n} * 4);
    p += n;
  }
}

}  // namespace

std::optional<std::size_t> frame_bytes(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t bytes = std::uint64_t{width} * height;  // at most 2^64 - 2^33 + 1: no overflow
  // Compared before multiplying by 4, so the byte count cannot wrap.
  if (bytes > kMaxFrameBytes / 4) return std::nullopt;
  return static_cast<std::size_t>(bytes * 4);
}

std::vector<std::uint8_t> rle_encode(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                     std::uint32_t height) {
  if (width == 0 || pixels.size() / 4 / width != height || pixels.size() != std::size_t{width} * height * 4)
    base::panic("rle_encode: the pixels are not width x height x 4 bytes");
  std::vector<std::uint8_t> out;
  const std::size_t row_bytes = std::size_t{width} * 4;
  for (std::uint32_t y = 0; y < height; ++y) encode_row(pixels.data() + y * row_bytes, width, out);
  return out;
}

std::expected<void, std::string> rle_decode(std::span<const std::uint8_t> code, std::uint32_t width,
                                            std::uint32_t height, std::vector<std::uint8_t>& out) {
  const auto size = frame_bytes(width, height);
  if (!size) return std::unexpected(std::string("frame is larger than the stinger memory budget"));
  out.resize(*size);
  if (height == 0) return {};
  // frame_bytes accepts a width of 0, and the row loop would then accept any code without reading
  // it.
  if (width == 0) return std::unexpected(std::string("frame width is 0"));
  const std::uint8_t* in = code.data();
  const std::uint8_t* const end = in + code.size();
  std::uint8_t* dst = out.data();
  const auto cut_short = [] { return std::unexpected(std::string("frame code is cut short")); };
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint32_t p = 0;
    while (p < width) {
      if (end - in < 4) return cut_short();
      const std::uint32_t skip = get_u16(in);
      const std::uint16_t count = get_u16(in + 2);
      in += 4;
      const std::uint32_t n = count & 0x7fff;
      // Summed in 64 bits so it cannot wrap. This check keeps every write below inside the row,
      // and so inside `out`.
      if (std::uint64_t{p} + skip + n > width) return std::unexpected(std::string("frame code runs past the row"));
      // `out` may still hold an earlier frame, as resize keeps old bytes, so skipped pixels are
      // cleared explicitly.
      std::memset(dst, 0, std::size_t{skip} * 4);
      dst += std::size_t{skip} * 4;
      if (count & kFillFlag) {
        if (end - in < 4) return cut_short();
        std::uint32_t pixel;
        std::memcpy(&pixel, in, 4);
        in += 4;
        for (std::uint32_t i = 0; i < n; ++i, dst += 4) std::memcpy(dst, &pixel, 4);
      } else {
        const std::size_t bytes = std::size_t{n} * 4;
        if (static_cast<std::size_t>(end - in) < bytes) return cut_short();
        std::memcpy(dst, in, bytes);
        in += bytes;
        dst += bytes;
      }
      p += skip + n;
    }
  }
  return {};
}

}  // namespace show_trans::clip
