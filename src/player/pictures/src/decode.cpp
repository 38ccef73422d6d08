#include "player/pictures/decode.hpp"

#include <algorithm>

namespace player::pictures {
namespace {

// Bounds what libpng holds for any one chunk while it reads, so a file cannot
// make the reader itself take more than the picture does.
constexpr std::size_t kWorkingMemory = 64u << 20;

// Larger JPEG sides are refused whatever the pixel budget.
constexpr std::uint32_t kMaxJpegSide = 16'384;

// Nothing when a header's size may be decoded; else why not: kNotAPicture
// for a zero side, "picture {w} x {h} has more than {max_pixels} pixels".
std::optional<std::string> refuse_size(std::uint32_t width, std::uint32_t height, std::uint64_t max_pixels) {
  if (width == 0 || height == 0) return std::string(kNotAPicture);
  if (std::uint64_t{width} * height <= max_pixels) return std::nullopt;
  return "picture " + std::to_string(width) + " x " + std::to_string(height) + " has more than " +
         std::to_string(max_pixels) + " pixels";
}

// Box-averages straight RGBA down so that the longer side is kOverlaySide.
// Colours are weighted by their alpha, so a fully transparent box stays
// (0, 0, 0, 0) and transparent pixels never tint their neighbours. 32-bit
// sums hold: at kOverlayMaxPixels a box never holds much over 16,384 pixels.
Rgba reduce(const Rgba& in) {
  const std::uint32_t w = in.width, h = in.height, m = std::max(w, h);
  const std::uint32_t nw = std::max<std::uint32_t>(w * kOverlaySide / m, 1);
  const std::uint32_t nh = std::max<std::uint32_t>(h * kOverlaySide / m, 1);
  Rgba out{nw, nh, std::vector<std::uint8_t>(std::size_t{nw} * nh * 4)};
  std::uint8_t* o = out.pixels.data();
  for (std::uint32_t y = 0; y < nh; ++y) {
    const std::uint32_t y0 = y * h / nh, y1 = std::max((y + 1) * h / nh, y0 + 1);
    for (std::uint32_t x = 0; x < nw; ++x) {
      const std::uint32_t x0 = x * w / nw, x1 = std::max((x + 1) * w / nw, x0 + 1);
      std::uint32_t sr = 0, sg = 0, sb = 0, sa = 0;
      for (std::uint32_t sy = y0; sy < y1; ++sy) {
        const std::uint8_t* p = in.pixels.data() + (std::size_t{sy} * w + x0) * 4;
        for (std::uint32_t sx = x0; sx < x1; ++sx, p += 4) {
          sr += std::uint32_t{p[0]} * p[3];
          sg += std::uint32_t{p[1]} * p[3];
          sb += std::uint32_t{p[2]} * p[3];
          sa += p[3];
        }
      }
      const std::uint32_t weight = std::max<std::uint32_t>(sa, 1);
      const std::uint32_t n = (x1 - x0) * (y1 - y0);
      *o++ = static_cast<std::uint8_t>(sr / weight);
      *o++ = static_cast<std::uint8_t>(sg / weight);
      *o++ = static_cast<std::uint8_t>(sb / weight);
      *o++ = static_cast<std::uint8_t>(sa / n);
    }
  }
  return out;
}

}  // namespace

Decoded decode_rgba(std::span<const std::uint8_t> bytes, std::uint64_t max_pixels) {
  const auto kind = picture_decode::kind_of(bytes);
  if (!kind) return std::unexpected(std::string(kNotAPicture));  // none, or a kind not read here (a GIF)
  auto picture = picture_decode::decode(
      bytes, *kind,
      [&](std::uint32_t width, std::uint32_t height) -> std::optional<std::string> {
        if (*kind == picture_decode::Kind::Jpeg && (width > kMaxJpegSide || height > kMaxJpegSide))
          return "picture " + std::to_string(width) + " x " + std::to_string(height) + " has a side over " +
                 std::to_string(kMaxJpegSide) + " pixels";
        return refuse_size(width, height, max_pixels);
      },
      {kWorkingMemory});
  // Damaged or cut-short data reads as no picture.
  if (!picture) return std::unexpected(picture.error().refused ? picture.error().text : std::string(kNotAPicture));
  return std::move(*picture);
}

std::optional<stage_overlay::draw::Image> decode(std::span<const std::uint8_t> bytes) {
  auto rgba = decode_rgba(bytes, kOverlayMaxPixels);
  if (!rgba) return std::nullopt;
  if (std::max(rgba->width, rgba->height) > kOverlaySide) *rgba = reduce(*rgba);
  return stage_overlay::draw::Image::from_rgba(rgba->width, rgba->height, std::move(rgba->pixels));
}

}  // namespace player::pictures
