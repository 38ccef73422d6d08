// Reading a Radiance RGBE picture and reducing it to the base picture of the
// environment. Lines end with a line feed alone; the sizes are checked before
// anything is sized from them, so the buffers stay within one scanline of
// 65,536 bytes and 512 x 256 cells.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>

#include <fmt/format.h>

#include "base/debug_quoted.hpp"
#include "base/text.hpp"
#include "render/detail/cine/lighting/ibl.hpp"

namespace render::cine::lighting {

namespace {

constexpr std::string_view kTruncatedHeader = "hdr: truncated header";
constexpr std::string_view kTruncatedScanline = "hdr: truncated scanline";

// A cursor over bytes it does not own, so the picture's bytes must outlive it. Each read checks
// the length before it moves, which keeps at_ within the size and the subtraction in remaining()
// from wrapping.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  // The text up to the next line feed, which is passed; none when there is no line feed.
  std::optional<std::string_view> line() {
    const std::size_t end = bytes_.find('\n', at_);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view text = bytes_.substr(at_, end - at_);
    at_ = end + 1;
    return text;
  }

  std::size_t remaining() const { return bytes_.size() - at_; }
  // Has no bounds check: the caller must first see that more than `offset` bytes remain.
  std::uint8_t peek(std::size_t offset) const { return static_cast<std::uint8_t>(bytes_[at_ + offset]); }

  // The next byte, or none at the end.
  std::optional<std::uint8_t> byte() {
    if (at_ == bytes_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }

  // The next `count` bytes, or none when fewer remain.
  std::optional<std::string_view> take(std::size_t count) {
    if (remaining() < count) return std::nullopt;
    const std::string_view part = bytes_.substr(at_, count);
    at_ += count;
    return part;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// An unsigned decimal size with an optional leading "+", or the parser's text.
std::expected<std::uint64_t, std::string> size_word(std::string_view word) {
  if (word.starts_with('+')) word.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error == std::errc::result_out_of_range) return std::unexpected("number too large to fit in target type");
  // from_chars takes no sign for an unsigned type and stops at the first odd character. "-5",
  // "++5" and an empty word therefore fail by the error code, and "12x" by the end pointer.
  if (error != std::errc{} || end != word.data() + word.size()) return std::unexpected("invalid digit found in string");
  return value;
}

struct Size {
  std::uint64_t width = 0, height = 0;
};

std::expected<void, std::string> read_header(Reader& in) {
  const auto first = in.line();
  if (!first) return std::unexpected(std::string(kTruncatedHeader));
  const bool radiance = first->size() >= 10 && first->starts_with("#?RADIANCE");
  const bool rgbe = first->size() >= 6 && first->starts_with("#?RGBE");
  if (!radiance && !rgbe) return std::unexpected("hdr: not a Radiance file");
  if (in.remaining() == 0) return std::unexpected(std::string(kTruncatedHeader));
  while (true) {
    const auto line = in.line();
    if (!line) return std::unexpected(std::string(kTruncatedHeader));
    // The empty line closes the header and leaves the reader at the resolution line. Any line
    // other than a FORMAT one is passed over without effect, and a header with no FORMAT line is
    // accepted.
    if (line->empty()) return {};
    if (line->size() >= 7 && line->starts_with("FORMAT=") && *line != "FORMAT=32-bit_rle_rgbe")
      return std::unexpected("hdr: only 32-bit_rle_rgbe is supported");
  }
}

std::expected<Size, std::string> read_resolution(Reader& in) {
  const auto line = in.line();
  if (!line) return std::unexpected(std::string(kTruncatedHeader));
  const std::string text = base::to_valid_utf8(*line);
  const auto words = base::split_unicode_space(text);
  // Accepts rows from top to bottom and pixels from left to right, with the height first: "-Y 512
  // +X 1024" is 1024 wide and 512 high.
  if (words.size() != 4 || words[0] != "-Y" || words[2] != "+X")
    return std::unexpected(fmt::format("hdr: unsupported orientation {}", base::debug_quoted(text)));
  const auto height = size_word(words[1]);
  if (!height) return std::unexpected(fmt::format("hdr: {}", height.error()));
  const auto width = size_word(words[3]);
  if (!width) return std::unexpected(fmt::format("hdr: {}", width.error()));
  const auto inside = [](std::uint64_t side) { return side >= 1 && side <= kMaxSide; };
  if (!inside(*width) || !inside(*height))
    return std::unexpected(fmt::format("hdr: size {}x{} outside 1..={}", *width, *height, kMaxSide));
  return Size{*width, *height};
}

// One channel plane of a run-length scanline into every fourth byte of `line`.
std::expected<void, std::string> read_plane(Reader& in, std::size_t width, std::size_t channel,
                                            std::vector<std::uint8_t>& line) {
  std::size_t x = 0;
  while (x < width) {
    const auto count = in.byte();
    if (!count) return std::unexpected(std::string(kTruncatedScanline));
    // Above 128 the count is a run: 131 followed by 7 writes 7 three times. From 1 to 128 it is
    // the number of literal bytes that follow.
    if (*count > 128) {
      const std::size_t run = *count - 128u;
      if (x + run > width) return std::unexpected("hdr: run past scanline end");
      const auto value = in.byte();
      if (!value) return std::unexpected(std::string(kTruncatedScanline));
      for (std::size_t i = 0; i < run; ++i) line[4 * (x + i) + channel] = *value;
      x += run;
    } else {
      // A zero count would not advance x. Both branches refuse to pass the width, so the loop ends
      // with x exactly at it and no write leaves the line.
      if (*count == 0 || x + *count > width) return std::unexpected("hdr: bad literal run");
      const auto values = in.take(*count);
      if (!values) return std::unexpected(std::string(kTruncatedScanline));
      for (std::size_t i = 0; i < *count; ++i) line[4 * (x + i) + channel] = static_cast<std::uint8_t>((*values)[i]);
      x += *count;
    }
  }
  return {};
}

// One scanline of `width` pixels into `line` (R, G, B, E per pixel): run-length
// planes when it opens with 2, 2 and the width, otherwise flat.
std::expected<void, std::string> read_scanline(Reader& in, std::size_t width, std::vector<std::uint8_t>& line) {
  // Four bytes are the least either form needs: one flat pixel, or the opening mark. The check
  // also covers the peeks below.
  if (in.remaining() < 4) return std::unexpected(std::string(kTruncatedScanline));
  // The width is stored high byte first, so 4, 0 stands for 1024. If the mark or the width doesn't
  // match, the same bytes are read as flat pixels, which is why they are only peeked at here.
  const bool run_length = width >= 8 && width <= 32767 && in.peek(0) == 2 && in.peek(1) == 2 &&
                          ((std::size_t{in.peek(2)} << 8) | in.peek(3)) == width;
  if (!run_length) {
    const auto flat = in.take(4 * width);
    if (!flat) return std::unexpected(std::string(kTruncatedScanline));
    std::copy(flat->begin(), flat->end(), line.begin());
    return {};
  }
  (void)in.take(4);
  // Each plane fills its channel for the full width, so the buffer shared by all scanlines keeps
  // nothing from the row before.
  for (std::size_t channel = 0; channel < 4; ++channel) {
    if (auto plane = read_plane(in, width, channel, line); !plane) return plane;
  }
  return {};
}

}  // namespace

// Reads one scanline at a time and adds its pixels straight into the cells, so the full picture is
// never held. The first error ends the read without a partial picture, and bytes after the last
// scanline are ignored.
std::expected<Img, std::string> read_radiance(std::string_view file) {
  Reader in(file);
  if (auto header = read_header(in); !header) return std::unexpected(header.error());
  const auto size = read_resolution(in);
  if (!size) return std::unexpected(size.error());
  const std::size_t width = size->width, height = size->height;
  // A picture smaller than the base keeps its own size and is not enlarged. There are thus never
  // more cells than pixels on a side.
  const std::size_t cells_x = std::min<std::size_t>(width, kBaseWidth);
  const std::size_t cells_y = std::min<std::size_t>(height, kBaseHeight);

  std::vector<std::array<double, 3>> sums(cells_x * cells_y);
  std::vector<std::uint32_t> counts(cells_x * cells_y);
  std::vector<std::uint8_t> line(4 * width);
  for (std::size_t y = 0; y < height; ++y) {
    if (auto read = read_scanline(in, width, line); !read) return std::unexpected(read.error());
    // The division must come before the last product, as it picks a whole row of cells. With 1024
    // rows onto 256, y = 5 gives row 1, which starts at cell cells_x.
    const std::size_t row = y * cells_y / height * cells_x;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t cell = row + x * cells_x / width;
      // Counted before the test for black, so black pixels pull the average of their cell down.
      ++counts[cell];
      const int exponent = line[4 * x + 3];
      if (exponent == 0) continue;  // black, whatever the mantissas hold
      // The exponent has a bias of 128, and 8 more turn the mantissa byte into a fraction:
      // exponent 129 with mantissa 128 gives 128 / 128 = 1.
      const float scale = std::ldexp(1.0f, exponent - 136);
      for (std::size_t c = 0; c < 3; ++c) sums[cell][c] += static_cast<float>(line[4 * x + c]) * scale;
    }
  }

  Img base{std::vector<Rgb>(sums.size()), static_cast<std::uint32_t>(cells_x), static_cast<std::uint32_t>(cells_y)};
  for (std::size_t i = 0; i < sums.size(); ++i) {
    // The count can't be zero: with no more cells than pixels on either side, each cell receives
    // at least one pixel. The sums stay in double until here, so that adding many pixels loses
    // little.
    for (std::size_t c = 0; c < 3; ++c) base.texels[i][c] = static_cast<float>(sums[i][c] / counts[i]);
  }
  return base;
}

}  // namespace render::cine::lighting
