/*
 * Sets up the float pixels, adds the highlight through the header's `draw` template and packs the
 * result into words. Packing only reads, so a canvas can be drawn on further afterwards.
 */
#include "rim_paint/canvas.hpp"

#include "rim_paint/shapes.hpp"

namespace rim_paint {
namespace {

// Clamped to 0 … 1, times 255, rounded half away from zero, all in 32-bit floats.
std::uint32_t channel(float v) { return static_cast<std::uint32_t>(std::round(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Widening before the multiplication keeps the pixel count from wrapping at 32 bits. Zeroed pixels
// are transparent black.
Canvas::Canvas(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), pixels_(std::size_t{width} * height, std::array<float, 4>{}) {}

void Canvas::fill(const Rect& clip, const Rect& shape, double scale) {
  draw(clip, 0.08, [&](double x, double y) { return shapes::rounded_rect({x, y}, shape, 6 * scale); }, kWhite);
}

std::vector<std::uint32_t> Canvas::bgra() const {
  std::vector<std::uint32_t> words;
  words.reserve(pixels_.size());
  for (const auto& [red, green, blue, alpha] : pixels_)
    words.push_back(channel(alpha) << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue));
  return words;
}

}  // namespace rim_paint
