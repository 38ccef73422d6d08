#include "vision/person/letterbox.hpp"

#include <algorithm>

#include "base/numeric.hpp"
#include "upright.hpp"

namespace vision::person {
namespace {

using sampling::source_index;

// The bytes nearest sampling may read. For NV12 this is the usual width x
// height x 3 / 2, and more for odd sizes, whose last chroma pair would
// otherwise lie past the end of the frame.
std::uint64_t bytes_needed(const vcam_core::DecodedFrame& frame) {
  const std::uint64_t w = frame.width, h = frame.height;
  if (frame.is_bgra()) return w * h * 4;
  const std::uint64_t last_pair_end = (h + (h - 1) / 2) * w + ((w - 1) & ~std::uint64_t{1}) + 2;
  return std::max(w * h * 3 / 2, last_pair_end);
}

std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

void nv12_to_rgb(const std::uint8_t* frame, std::uint64_t w, std::uint64_t h, std::uint64_t x, std::uint64_t y,
                 std::uint8_t* out) {
  const std::uint8_t* pair = frame + (h + y / 2) * w + (x & ~std::uint64_t{1});
  const float c = (static_cast<float>(frame[y * w + x]) - 16) * 1.164f;
  const float u = static_cast<float>(pair[0]) - 128, v = static_cast<float>(pair[1]) - 128;
  out[0] = to_byte(c + 1.596f * v);
  out[1] = to_byte(c - 0.392f * u - 0.813f * v);
  out[2] = to_byte(c + 2.017f * u);
}

// A fitted side: truncated, at least 1 and at most the net's side.
std::uint32_t fitted(std::uint32_t side, float scale, std::uint32_t limit) {
  const float length = static_cast<float>(side) * scale;
  return std::clamp<std::uint32_t>(base::saturate_cast<std::uint32_t>(length), 1, limit);
}

}  // namespace

std::optional<Letterbox> letterbox(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m,
                                   std::uint32_t net_width, std::uint32_t net_height) {
  Letterbox out;
  if (!letterbox_into(frame, m, net_width, net_height, out)) return std::nullopt;
  return out;
}

bool letterbox_into(const vcam_core::DecodedFrame& frame, const player::look::Orientation& m, std::uint32_t net_width,
                    std::uint32_t net_height, Letterbox& out) {
  if (frame.width <= 1 || frame.height <= 1 || net_width == 0 || net_height == 0) return false;
  if (frame.data.size() < bytes_needed(frame)) return false;

  const bool sideways = player::look::turns_sideways(m);
  const std::uint32_t l = sideways ? frame.height : frame.width;
  const std::uint32_t n = sideways ? frame.width : frame.height;
  const float scale = std::min(static_cast<float>(net_width) / static_cast<float>(l),
                               static_cast<float>(net_height) / static_cast<float>(n));
  const std::uint32_t fw = fitted(l, scale, net_width);
  const std::uint32_t fh = fitted(n, scale, net_height);
  const std::uint32_t ox = (net_width - fw) / 2, oy = (net_height - fh) / 2;

  out.rgb.assign(std::size_t{net_width} * net_height * 3, 0);
  out.fit = {static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(fw), static_cast<float>(fh)};
  const std::uint64_t w = frame.width, h = frame.height;
  const std::uint8_t* src = frame.data.data();
  for (std::uint32_t i = 0; i < fh; ++i) {
    const float v = (static_cast<float>(i) + 0.5f) / static_cast<float>(fh) - 0.5f;
    std::uint8_t* row = out.rgb.data() + (std::size_t{oy + i} * net_width + ox) * 3;
    for (std::uint32_t k = 0; k < fw; ++k) {
      const float u = (static_cast<float>(k) + 0.5f) / static_cast<float>(fw) - 0.5f;
      const std::uint64_t x = source_index(u * static_cast<float>(m[0]), v * static_cast<float>(m[1]), frame.width);
      const std::uint64_t y = source_index(u * static_cast<float>(m[2]), v * static_cast<float>(m[3]), frame.height);
      std::uint8_t* px = row + std::size_t{k} * 3;
      if (frame.is_bgra()) {
        const std::uint8_t* bgra = src + (y * w + x) * 4;
        px[0] = bgra[2];
        px[1] = bgra[1];
        px[2] = bgra[0];
      } else {
        nv12_to_rgb(src, w, h, x, y, px);
      }
    }
  }
  return true;
}

}  // namespace vision::person
