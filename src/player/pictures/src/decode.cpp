#include "player/pictures/decode.hpp"

#include <algorithm>

#include "formats.hpp"
#include "support/photo_mime.hpp"

namespace player::pictures {
namespace {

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
  const auto kind = support::photo_mime(bytes);
  if (kind == "image/png") return decode_png(bytes, max_pixels);
  if (kind == "image/jpeg") return decode_jpeg(bytes, max_pixels);
  if (kind == "image/webp") return decode_webp(bytes, max_pixels);
  return std::unexpected(std::string(kNotAPicture));  // none, or a kind this decoder does not read (a GIF)
}

std::optional<stage_overlay::draw::Image> decode(std::span<const std::uint8_t> bytes) {
  auto rgba = decode_rgba(bytes, kOverlayMaxPixels);
  if (!rgba) return std::nullopt;
  if (std::max(rgba->width, rgba->height) > kOverlaySide) *rgba = reduce(*rgba);
  return stage_overlay::draw::Image::from_rgba(rgba->width, rgba->height, std::move(rgba->pixels));
}

}  // namespace player::pictures
