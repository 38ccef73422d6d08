/*
 * Scales a BGRA picture to cover the output, cropping what overhangs evenly on both sides, and
 * draws it row by row. CoverMap turns output rows and columns into source ones. CoverRows walks
 * the output rows from top to bottom: next_row finds the source row and whether it repeats,
 * key_row keys its distinct columns once, and the keyed row is then spread over the output. Rows
 * depend on the one before through previous_, so drawing order matters. key_cover_rgba keys each
 * output pixel directly instead.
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

// The larger ratio wins, so neither side falls short. For 640x480 onto 1280x720 the scale is
// max(2, 1.5) = 2; 360 source rows show, oy_ is 60, and output rows 0 and 719 read source rows 60
// and 419. The 0.5 samples at pixel centres.
CoverMap::CoverMap(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h)
    : scale_(std::max(double(dst_w) / src_w, double(dst_h) / src_h)),
      oy_((src_h - dst_h / scale_) / 2),
      src_h_(src_h),
      columns_(dst_w) {
  const double ox = (src_w - dst_w / scale_) / 2;
  for (std::uint32_t x = 0; x < dst_w; ++x) columns_[x] = sample((x + 0.5) / scale_ + ox, src_w);
}

std::uint32_t CoverMap::row(std::uint32_t y) const { return sample((y + 0.5) / scale_ + oy_, src_h_); }

// Keeps only a pointer to the frame, which must stay alive while rows are drawn. The initializer
// of keyed_ reads map_, so map_ has to be built first.
CoverRows::CoverRows(const vcam_core::DecodedFrame& frame, std::uint8_t opacity, CoverMode mode)
    : frame_(&frame),
      width_(frame.width),
      height_(frame.height),
      opacity_(opacity),
      mode_(mode),
      map_(frame.width, frame.height, vcam_core::kOutputSize.width, vcam_core::kOutputSize.height),
      keyed_([&] {
        const DistinctColumns<std::uint32_t> distinct(map_.columns());
        sources_ = distinct.sources;
        // The sources are distinct and ascending, so a span equal to their count means no gaps: 5
        // to 8 spans four columns for four entries.
        contiguous_ = sources_.back() - sources_.front() + 1 == sources_.size();
        return KeyedRow(distinct.runs, distinct.sources.size(), opacity,
                        mode == CoverMode::Keyed ? &default_key_memo() : nullptr);
      }()) {}

std::expected<CoverRows, std::string> CoverRows::make(const vcam_core::DecodedFrame& frame, std::uint8_t opacity,
                                                      CoverMode mode) {
  if (!frame.is_full_bgra()) return std::unexpected(std::string("draw_cover needs a full BGRA frame"));
  return CoverRows(frame, opacity, mode);
}

// Reuses the column map and keyed row for another frame of the same shape, and changes nothing
// when it returns false. Kept keys are detached, so keep_keys_in has to be called again for the
// new frame.
bool CoverRows::retake(const vcam_core::DecodedFrame& frame, std::uint8_t opacity, CoverMode mode) {
  if (!frame.is_full_bgra() || frame.width != width_ || frame.height != height_ || opacity != opacity_ || mode != mode_)
    return false;
  frame_ = &frame;
  kept_ = nullptr;
  // No source row has this number, so the first row of the new frame is never taken for a repeat.
  previous_ = UINT32_MAX;
  return true;
}

const std::uint8_t* CoverRows::next_row(std::uint32_t y, bool& repeat) {
  const std::size_t stride = std::size_t{frame_->width} * 4;
  const std::uint32_t source_row = map_.row(y);
  repeat = source_row == previous_;  // an enlarged picture repeats its rows
  previous_ = source_row;
  // Each source row once: an enlarged picture's repeated row was fetched with the row before.
  if (const std::uint32_t ahead = y + kPrefetchRows;
      ahead < vcam_core::kOutputSize.height && map_.row(ahead) != map_.row(ahead - 1)) {
    // A kept row is not read from the frame.
    if (!kept_ || !kept_->prefetch(map_.row(ahead)))
      prefetch_pixels(frame_->data.data() + map_.row(ahead) * stride, sources_.front(), sources_.back());
  }
  return frame_->data.data() + source_row * stride;
}

// Call this after make or retake and before drawing; `kept` must outlive that drawing.
void CoverRows::keep_keys_in(KeptKeys& kept, std::uint64_t clip) {
  if (mode_ != CoverMode::Keyed) return kept.forget();
  kept.begin(clip, *frame_, sources_.size());
  kept_ = &kept;
}

// Leaves the row's keyed pixels inside keyed_, where they stay for following output rows that read
// the same source row. Kept keys spare both the gather and the keying.
void CoverRows::key_row(const std::uint8_t* src_row, std::uint32_t source_row) {
  if (const std::uint32_t* kept = kept_ ? kept_->row(source_row) : nullptr) return keyed_.key_row_as(kept);
  std::uint32_t* px = keyed_.source_pixels();
  if (contiguous_)  // a picture no wider than the output: every source column in order
    std::memcpy(px, src_row + std::size_t{sources_.front()} * 4, sources_.size() * 4);
  else
    for (std::size_t u = 0; u < sources_.size(); ++u) px[u] = load32(src_row + std::size_t{sources_[u]} * 4);
  keyed_.key_row();
  if (kept_) kept_->keep(source_row, keyed_.keyed_pixels(), keyed_.key_alphas());
}

// `above` is the finished output row above, passed only if it was drawn over the same `under`.
// With null, a repeated source row is still blended anew, but from the keys already in keyed_.
void CoverRows::draw_row_over(std::uint8_t* out, const std::uint8_t* under, std::uint32_t y,
                              const std::uint8_t* above) {
  bool repeat = false;
  const std::uint8_t* src_row = next_row(y, repeat);
  if (repeat && above) {  // the same source row over the same row under it
    std::memcpy(out, above, kRowBytes);
    return;
  }
  if (!repeat) key_row(src_row, previous_);  // else the row above read the same source row
  keyed_.draw_over(out, under);
}

void CoverRows::draw(const OutRows& dst, std::uint32_t first_row, std::uint32_t end_row) {
  const std::uint32_t* cols = map_.columns().data();
  for (std::uint32_t y = first_row; y < end_row; ++y) {
    bool repeat = false;
    const std::uint8_t* src_row = next_row(y, repeat);
    std::uint8_t* out = dst.row(y);
    // This mode blends with what `out` already holds, so a repeated source row cannot be copied
    // from the row above.
    if (mode_ == CoverMode::LightOnBlack) {
      draw_light_on_black(out, src_row);
    } else if (mode_ == CoverMode::Plain && opacity_ == 255) {  // the common opaque case: a gather of whole pixels
      // Rows of an earlier band may have been drawn over since: those are read again.
      if (repeat && y > first_row) {
        std::memcpy(out, out - dst.stride, kRowBytes);
        continue;
      }
      for (std::uint32_t x = 0; x < vcam_core::kOutputSize.width; ++x)
        store32(out + 4 * x, load32(src_row + std::size_t{cols[x]} * 4) | 0xFF000000u);
    } else {
      // Reached by Keyed at any opacity and by Plain below 255. A repeat at the start of a band is
      // fine here, since the keys live in keyed_ and not in the output.
      if (!repeat) key_row(src_row, previous_);  // else the row above read the same source row
      keyed_.draw(out);
    }
  }
}

// Treats the brightest channel as coverage, so black adds nothing and the colour counts as already
// multiplied by it. At opacity 255, a red of 128 over 200 gives a = 128 and (32640 + 200 * 127 +
// 127) / 255 = 228.
void CoverRows::draw_light_on_black(std::uint8_t* out, const std::uint8_t* src_row) const {
  const std::uint32_t* cols = map_.columns().data();
  const unsigned o = opacity_;
  for (std::uint32_t x = 0; x < vcam_core::kOutputSize.width; ++x, out += 4) {
    const std::uint8_t* s = src_row + std::size_t{cols[x]} * 4;
    const unsigned lit = std::max({s[0], s[1], s[2]}) * o;
    // Coverage would round down to 0, so the pixel stays as it is, alpha included.
    if (lit < 255) continue;
    const unsigned a = lit / 255;
    // Because `a` is rounded down, the sum can pass 255: s = 200 at opacity 200 over 255 gives a =
    // 156 and a result of 256, hence the min.
    for (int c = 0; c < 3; ++c)
      out[c] = static_cast<std::uint8_t>(std::min(255u, (s[c] * o + out[c] * (255 - a) + 127) / 255));
    out[3] = 255;
  }
}

std::expected<void, std::string> draw_cover(std::span<std::uint8_t> dst, const vcam_core::DecodedFrame& frame,
                                            std::uint8_t opacity, bool key) {
  auto rows = CoverRows::make(frame, opacity, key ? CoverMode::Keyed : CoverMode::Plain);
  if (!rows) return std::unexpected(rows.error());
  if (dst.size() < kBgraBytes) return std::unexpected(std::string("draw_cover destination too small"));
  rows->draw(OutRows::packed(dst), 0, vcam_core::kOutputSize.height);
  return {};
}

std::expected<void, std::string> key_cover_rgba(std::span<std::uint8_t> dst, std::uint32_t width,
                                                std::uint32_t height, const vcam_core::DecodedFrame& frame,
                                                bool key) {
  if (auto ok = check(dst, std::size_t{width} * height * 4, frame); !ok) return ok;
  // An empty picture succeeds, and leaves before CoverMap would divide by a scale of zero.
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
      // Keying changes only green and alpha, so red and blue are copied straight from the source
      // while their order is swapped.
      const Keyed k = memo ? memo->apply(s[2], s[1], s[0]) : Keyed{s[1], 255};
      out[0] = s[2], out[1] = k.green, out[2] = s[0], out[3] = k.alpha;
    }
  }
  return {};
}

}  // namespace player::frame
