#pragma once
// GIF files written byte by byte for the decoder's tests, with an LZW encoder
// that mirrors the decoder's code widths (and can keep coding with a full
// table instead of clearing it).
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scene_src::testing {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// LZW codes for `indices`. Code widths follow the decoder: before the k-th
// code after a clear the decoder's table holds clear + k entries (k >= 2).
Bytes lzw(const Bytes& indices, unsigned m, bool clear_when_full = true, bool with_end = true);

// One index a code, with a clear before the table would widen the codes:
// the plainest valid stream.
Bytes lzw_plain(const Bytes& indices, unsigned m, bool with_end = true);

struct Image {
  std::uint16_t left = 0, top = 0, width = 0, height = 0;
  Bytes data{};          // LZW codes, cut into sub-blocks here
  unsigned min_code_size = 2;
  std::vector<Rgb> local{};  // a local colour table when not empty (2^n entries)
  bool interlaced = false;
};

class GifFile {
 public:
  GifFile(std::uint16_t width, std::uint16_t height, std::vector<Rgb> global = {}) {
    append("GIF89a");
    u16(width);
    u16(height);
    bytes_.push_back(global.empty() ? 0 : static_cast<std::uint8_t>(0x80 | table_bits(global.size())));
    bytes_.push_back(0);
    bytes_.push_back(0);
    table(global);
  }

  GifFile& control(std::uint16_t delay, std::uint8_t disposal = 0, std::optional<std::uint8_t> transparent = {}) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4});
    bytes_.push_back(static_cast<std::uint8_t>(disposal << 2 | (transparent ? 1 : 0)));
    u16(delay);
    bytes_.push_back(transparent.value_or(0));
    bytes_.push_back(0);
    return *this;
  }

  GifFile& image(const Image& image) {
    bytes_.push_back(0x2C);
    u16(image.left);
    u16(image.top);
    u16(image.width);
    u16(image.height);
    bytes_.push_back(static_cast<std::uint8_t>((image.local.empty() ? 0 : 0x80 | table_bits(image.local.size())) |
                                               (image.interlaced ? 0x40 : 0)));
    table(image.local);
    bytes_.push_back(static_cast<std::uint8_t>(image.min_code_size));
    for (std::size_t at = 0; at < image.data.size(); at += 255) {
      const std::size_t n = std::min<std::size_t>(255, image.data.size() - at);
      bytes_.push_back(static_cast<std::uint8_t>(n));
      bytes_.insert(bytes_.end(), image.data.begin() + at, image.data.begin() + at + n);
    }
    bytes_.push_back(0);
    return *this;
  }

  GifFile& raw(const Bytes& more) {
    bytes_.insert(bytes_.end(), more.begin(), more.end());
    return *this;
  }

  Bytes bytes(bool trailer = true) const {
    Bytes out = bytes_;
    if (trailer) out.push_back(0x3B);
    return out;
  }

 private:
  static unsigned table_bits(std::size_t entries) { return static_cast<unsigned>(std::bit_width(entries) - 2); }
  void table(const std::vector<Rgb>& colours) {
    for (const Rgb& c : colours) bytes_.insert(bytes_.end(), c.begin(), c.end());
  }
  void u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  void append(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  Bytes bytes_;
};

}  // namespace scene_src::testing
