/*
 * Scales a picture to fill a target completely, cropping what sticks out evenly on both sides, and
 * picks the nearest source pixel. CoverMap works out the source column of each output column once
 * and the source row on demand; the three draw functions share it and differ in how they combine
 * pixels. Each one checks the frame and the destination size first, because the loops index
 * without bounds checks.
 */
#include "player/frame/cover.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "player/frame/distinct_columns.hpp"
#include "player/frame/green_key.hpp"
#include "player/frame/keyed_row.hpp"
#include "player/frame/output.hpp"

namespace player::frame {
namespace {

// Rounds down and clamps to 0..size - 1, so rounding errors at the edges stay inside the picture.
// The negated test also sends NaN to 0. The size must be at least 1.
std::uint32_t sample(double pos, std::uint32_t size) {
  const double f = std::floor(pos);
  if (!(f > 0)) return 0;
  return f >= size - 1 ? size - 1 : static_cast<std::uint32_t>(f);
}

std::expected<void, std::string> check(std::span<const std::uint8_t> dst, std::size_t need,
                                       const vcam_core::DecodedFrame& frame) {
  if (!frame.is_full_bgra()) return std::unexpected(std::string("draw_cover needs a full BGRA frame"));
  if (dst.size() < need) return std::unexpected(std::string("draw_cover destination too small"));
  return {};
}

}  // namespace

// The larger ratio wins so that both sides are covered. A 1920 x 1080 source on 1080 x 1920 gives
// max(0.5625, 1.778) = 1.778; 607.5 source columns are visible and ox is 656.25, so output column
// 0 reads 656 and column 1079 reads 1263. The row offset is computed from scale_, which must be
// declared before it.
CoverMap::CoverMap(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h)
    : scale_(std::max(double(dst_w) / src_w, double(dst_h) / src_h)),
      oy_((src_h - dst_h / scale_) / 2),
      src_h_(src_h),
      columns_(dst_w) {
  const double ox = (src_w - dst_w / scale_) / 2;
  // The half samples at the centre of the output pixel, which keeps the crop symmetric.
  for (std::uint32_t x = 0; x < dst_w; ++x) columns_[x] = sample((x + 0.5) / scale_ + ox, src_w);
}

std::uint32_t CoverMap::row(std::uint32_t y) const { return sample((y + 0.5) / scale_ + oy_, src_h_); }

std::expected<void, std::string> draw_cover(std::span<std::uint8_t> dst, const vcam_core::DecodedFrame& frame,
                                            std::uint8_t opacity, bool key) {
  if (auto ok = check(dst, kBgraBytes, frame); !ok) return ok;
  const CoverMap map(frame.width, frame.height, kWidth, kHeight);
  const std::uint32_t* cols = map.columns().data();
  KeyMemo* memo = key ? &default_key_memo() : nullptr;
  const std::size_t stride = std::size_t{frame.width} * 4;
  // An enlarged picture reads the same source column for several output columns; keying works on
  // each distinct column once and the result is spread over the row.
  const DistinctColumns<std::uint32_t> distinct(map.columns());
  KeyedRow keyed(distinct.runs, distinct.sources.size(), opacity, memo);
  const std::size_t row_bytes = std::size_t{kWidth} * 4;
  // No source row has this number, so the first row is never taken for a repeat and the copy below
  // cannot read before the buffer.
  std::uint32_t previous = UINT32_MAX;  // the source row of the row above
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    const std::uint32_t source_row = map.row(y);
    const bool repeat = source_row == previous;  // an enlarged picture repeats its rows
    previous = source_row;
    const std::uint8_t* src_row = frame.data.data() + source_row * stride;
    std::uint8_t* out = dst.data() + std::size_t{y} * row_bytes;
    if (!key && opacity == 255) {  // the common opaque case: a gather of whole pixels
      if (repeat) {
        // Copying the finished row is right only here, where nothing of the destination shows
        // through.
        std::memcpy(out, out - row_bytes, row_bytes);
        continue;
      }
      for (std::uint32_t x = 0; x < kWidth; ++x) store32(out + 4 * x, load32(src_row + std::size_t{cols[x]} * 4) | 0xFF000000u);
      continue;
    }
    if (!repeat) {  // else the row above read the same source row
      std::uint32_t* px = keyed.source_pixels();
      for (std::size_t u = 0; u < distinct.sources.size(); ++u) px[u] = load32(src_row + std::size_t{distinct.sources[u]} * 4);
      keyed.key_row();
    }
    // Drawn even for a repeated source row, because the result also depends on the pixels already
    // in this output row.
    keyed.draw(out);
  }
  return {};
}

// Writes the keyed picture itself instead of drawing it over something: the destination's old
// content is replaced. Colours are not multiplied by alpha, so the result is not premultiplied.
std::expected<void, std::string> key_cover_rgba(std::span<std::uint8_t> dst, std::uint32_t width,
                                                std::uint32_t height, const vcam_core::DecodedFrame& frame,
                                                bool key) {
  if (auto ok = check(dst, std::size_t{width} * height * 4, frame); !ok) return ok;
  if (width == 0 || height == 0) return {};
  const CoverMap map(frame.width, frame.height, width, height);
  const auto& cols = map.columns();
  KeyMemo* memo = key ? &default_key_memo() : nullptr;
  const std::size_t stride = std::size_t{frame.width} * 4;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* src_row = frame.data.data() + map.row(y) * stride;
    std::uint8_t* out = dst.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      const std::uint8_t* s = src_row + std::size_t{cols[x]} * 4;
      // The source is BGRA, so s[2] is red; keying changes green and alpha, while red and blue
      // pass through.
      const Keyed k = memo ? memo->apply(s[2], s[1], s[0]) : Keyed{s[1], 255};
      out[0] = s[2], out[1] = k.green, out[2] = s[0], out[3] = k.alpha;
    }
  }
  return {};
}

// Treats the clip as light on a black ground: the brightest channel times the opacity becomes the
// alpha, so black leaves the output as it was.
std::expected<void, std::string> draw_light_on_black(std::span<std::uint8_t> dst,
                                                     const vcam_core::DecodedFrame& frame, std::uint8_t opacity) {
  if (auto ok = check(dst, kBgraBytes, frame); !ok) return ok;
  const CoverMap map(frame.width, frame.height, kWidth, kHeight);
  const auto& cols = map.columns();
  const std::size_t stride = std::size_t{frame.width} * 4;
  const unsigned o = opacity;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    const std::uint8_t* src_row = frame.data.data() + map.row(y) * stride;
    std::uint8_t* out = dst.data() + std::size_t{y} * kWidth * 4;
    for (std::uint32_t x = 0; x < kWidth; ++x, out += 4) {
      const std::uint8_t* s = src_row + std::size_t{cols[x]} * 4;
      const unsigned lit = std::max({s[0], s[1], s[2]}) * o;
      // The alpha would be 0 here, so the pixel is skipped.
      if (lit < 255) continue;
      const unsigned a = lit / 255;
      for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(std::min(255u, (s[c] * o + out[c] * (255 - a) + 127) / 255));
      out[3] = 255;
    }
  }
  return {};
}

}  // namespace player::frame
