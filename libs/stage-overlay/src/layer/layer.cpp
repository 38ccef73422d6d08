// One layer: trimming, the quarter-size soft copy, stamping and painting over.
#include <algorithm>
#include <cmath>
#include <vector>

#include "stage_overlay/layer.hpp"

namespace stage_overlay::layer {
namespace {

std::uint8_t alpha_at(std::span<const std::uint8_t> pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  // Four bytes a pixel, alpha last.
  return pixels[(std::size_t{y} * width + x) * 4 + 3];
}

std::optional<draw::Image> quarter(const draw::Image& image) {
  const std::uint32_t w = image.width(), h = image.height();
  // Rounds up so that no edge pixels are lost: a width of 10 gives 3 columns, the last covering 2
  // pixels.
  const std::uint32_t qw = (w + 3) / 4, qh = (h + 3) / 4;
  const auto in = image.pixels();
  std::vector<std::uint8_t> out(std::size_t{qw} * qh * 4);
  for (std::uint32_t by = 0; by < qh; ++by) {
    for (std::uint32_t bx = 0; bx < qw; ++bx) {
      std::uint32_t sum[4] = {0, 0, 0, 0};
      std::uint32_t count = 0;
      for (std::uint32_t y = 4 * by; y < std::min(4 * by + 4, h); ++y) {
        for (std::uint32_t x = 4 * bx; x < std::min(4 * bx + 4, w); ++x) {
          const std::size_t at = (std::size_t{y} * w + x) * 4;
          for (int c = 0; c < 4; ++c) sum[c] += in[at + c];
          ++count;
        }
      }
      const std::size_t at = (std::size_t{by} * qw + bx) * 4;
      // Divides by the pixels really summed, not by 16, or partial blocks at the right and bottom
      // edges would come out too faint. The pixels are premultiplied, so a plain average is right
      // and no colour exceeds its alpha.
      for (int c = 0; c < 4; ++c) out[at + c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return draw::Image::from_premultiplied(qw, qh, std::move(out));
}

// Opacity a draw is made with, or none when it would not show.
std::optional<float> visible(float opacity) {
  // Written as a negated comparison so that NaN is also rejected.
  if (!(opacity > 0.004f)) return std::nullopt;
  return std::min(opacity, 1.0f);
}

}  // namespace

std::optional<Layer> Layer::trimmed() const {
  const std::uint32_t w = pixmap_.width(), h = pixmap_.height();
  const auto pixels = pixmap_.pixels();
  // The bounds start inside out; top still equal to h after the scan means that no pixel had any
  // alpha.
  std::uint32_t left = w, right = 0, top = h, bottom = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (alpha_at(pixels, w, x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      // Rows are scanned downward, so the latest hit is the lowest.
      bottom = y;
    }
  }
  if (top == h) {
    // An empty layer still needs a valid picture, so it shrinks to one transparent pixel.
    auto empty = draw::Image::from_premultiplied(1, 1, std::vector<std::uint8_t>(4, 0));
    if (!empty) return std::nullopt;
    Layer blank(std::move(*empty), offset_);
    blank.soft_made_ = soft_made_;
    blank.soft_ = soft_;
    return blank;
  }
  const std::uint32_t cw = right - left + 1, ch = bottom - top + 1;
  std::vector<std::uint8_t> cropped(std::size_t{cw} * ch * 4);
  for (std::uint32_t y = 0; y < ch; ++y) {
    const auto row = pixels.subspan((std::size_t{top + y} * w + left) * 4, std::size_t{cw} * 4);
    std::ranges::copy(row, cropped.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * cw * 4));
  }
  auto image = draw::Image::from_premultiplied(cw, ch, std::move(cropped));
  if (!image) return std::nullopt;
  // The offset grows by what was cut: with an offset of -40 and 12 empty columns it becomes -28,
  // and the remaining pixels land where they did before. The soft copy is not handed over, as it
  // would have the uncropped size.
  return Layer(std::move(*image),
               {offset_.x + static_cast<float>(left), offset_.y + static_cast<float>(top)});
}

const draw::Image* Layer::soft() const {
  if (!soft_made_) {
    // Set before the attempt, so a failure is remembered and not repeated at each stamp. The
    // returned pointer belongs to this layer.
    soft_made_ = true;
    BUSY = true;
    soft_ = quarter(pixmap_);
  }
  return soft_ ? &*soft_ : nullptr;
}

void Layer::stamp(draw::Surface& target, draw::Rect box, const StampSettings& motion) const {
  // Uses the floor of the box position because the fraction is already in the pixels; adding it
  // again would shift the picture twice.
  const float m = std::floor(box.x) + offset_.x, o = std::floor(box.y) + offset_.y;
  const float longest = static_cast<float>(std::max(pixmap_.width(), pixmap_.height()));
  // Shrinking a 400-pixel layer to 0.998 moves its edges by 0.8 pixels in all, too little to be
  // worth resampling.
  const bool small_change = (1 - motion.scale) * longest < 1 && motion.blur <= 0.05f;
  const bool untouched = motion.scale == 1 && motion.opacity >= 1 && motion.blur <= 0 && motion.dy == 0;
  if (small_change || untouched) {
    // Whole-pixel placement with Nearest copies pixels unblurred, which is why dy is rounded here.
    target.picture(pixmap_, draw::Affine::translate(m, o + std::round(motion.dy)), draw::Filter::Nearest,
                   motion.opacity);
    return;
  }
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  // clamp() would let NaN through, so it is turned into no blur first.
  const float blur = std::isnan(motion.blur) ? 0.0f : std::clamp(motion.blur, 0.0f, 1.0f);
  // Moves the box centre to the origin, scales there and moves back, so the layer shrinks about
  // the box centre and not its corner.
  const draw::Affine place = draw::Affine::translate(m - cx, o - cy)
                                 .then(draw::Affine::scale(motion.scale, motion.scale))
                                 .then(draw::Affine::translate(cx, cy + motion.dy));
  if (blur > 0.05f) {
    // At full opacity and blur the soft copy is drawn at 0.6 and the sharp picture over it at 0.5.
    // soft() is called only if its draw would show, which saves making a copy for nothing.
    const auto opacity = visible(motion.opacity * blur * 0.6f);
    const draw::Image* copy = opacity ? soft() : nullptr;
    // The enlargement by 4 must come first: it returns the soft copy to layer pixels, which place
    // expects.
    if (copy) target.picture(*copy, draw::Affine::scale(4, 4).then(place), draw::Filter::Bilinear, *opacity);
  }
  if (const auto opacity = visible(motion.opacity * (1 - 0.5f * blur)))
    target.picture(pixmap_, place, draw::Filter::Bilinear, *opacity);
}

std::optional<Layer> Layer::over(const draw::Surface& target, draw::Rect box, const Painter& painter) const {
  const auto source = pixmap_.pixels();
  // The painter works on a copy, so this layer, which others may share, stays unchanged.
  std::vector<std::uint8_t> bytes(source.begin(), source.end());
  {
    draw::Surface copy(bytes, pixmap_.width(), pixmap_.height(), target.theme(), 0, target.unit());
    // Subtracting the offset turns box positions into layer positions: a box at 10.25 with an
    // offset of -40 is painted at 40.25, as in build().
    painter(copy, {box.x - std::floor(box.x) - offset_.x, box.y - std::floor(box.y) - offset_.y, box.w, box.h});
  }
  auto image = draw::Image::from_premultiplied(pixmap_.width(), pixmap_.height(), std::move(bytes));
  if (!image) return std::nullopt;
  // Made now so that the result can take it over. The result's blur therefore lacks what the
  // painter added, and no new soft copy is computed for it.
  soft();
  Layer result(std::move(*image), offset_);
  result.soft_made_ = true;
  result.soft_ = soft_;
  return result;
}

}  // namespace stage_overlay::layer
