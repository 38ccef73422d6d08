/*
 * Paints one placed card into a pixel canvas of four bytes per pixel. The card's top flag selects
 * the colours, its rectangles are clipped to the canvas origin, and the haze and text are then
 * drawn through a CaptionDrawing. The stage's drawing forwards to the caption functions, and a
 * caller can pass another one in its place.
 */
#include <algorithm>
#include <limits>

#include "show_out/card/paint.hpp"

namespace show_out::card {
namespace {

using Rgb = stage_overlay::themes::Rgb;

struct Look {
  Rgb text;
  Rgb glitch_a;
  Rgb glitch_b;
};

constexpr Look kNormalLook{{255, 255, 255}, {255, 43, 214}, {0, 240, 255}};
constexpr Look kTopLook{{242, 230, 201}, {201, 164, 92}, {201, 164, 92}};

// Red lands in the lowest byte and alpha in the highest, so rgba(0, 0, 0, 160) is 0xA0000000. Each
// channel is widened before its shift.
constexpr caption::Rgba rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  return caption::Rgba{r} | caption::Rgba{g} << 8 | caption::Rgba{b} << 16 | caption::Rgba{a} << 24;
}
constexpr caption::Rgba kBlackHaze = rgba(0, 0, 0, 160);
constexpr caption::Rgba kGoldHaze = rgba(201, 164, 92, 110);
constexpr caption::Rgba kNoBox = 0;

constexpr std::uint64_t kMaxMs = std::numeric_limits<std::uint64_t>::max() / 1000;
// Saturates instead of wrapping, so a huge time stays huge.
std::uint64_t microseconds(std::uint64_t ms) {
  return ms > kMaxMs ? std::numeric_limits<std::uint64_t>::max() : ms * 1000;
}

// The part of a frame rectangle at or right of and below the origin.
caption::Box box_of(const Rect& rect) {
  // The edges are clamped, not the size: x = -20 with width 100 gives x = 0, right = 80 and width
  // 80. The sums are taken in 64 bits, so they cannot overflow.
  const auto low = [](std::int64_t v) { return static_cast<std::uint32_t>(std::max<std::int64_t>(v, 0)); };
  const std::uint32_t x = low(rect.x), y = low(rect.y);
  const std::uint32_t right = low(std::int64_t{rect.x} + rect.width);
  const std::uint32_t bottom = low(std::int64_t{rect.y} + rect.height);
  return {x, y, right > x ? right - x : 0, bottom > y ? bottom - y : 0};
}

class StageCaptionDrawing final : public CaptionDrawing {
 public:
  void haze(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height, caption::Box box,
            caption::Rgba colour, float fade) override {
    caption::haze(canvas, width, height, box, colour, fade);
  }
  void draw(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height, caption::Box box,
            std::span<const caption::Line> lines, float fade, caption::Rgba box_colour,
            const caption::Style& look) override {
    caption::draw(canvas, width, height, box, lines, fade, box_colour, look);
  }
};

}  // namespace

CaptionDrawing& stage_caption_drawing() {
  // The object is never deleted, so the reference stays valid even while other statics are
  // destroyed at exit.
  static StageCaptionDrawing* const drawing = new StageCaptionDrawing;
  return *drawing;
}

void paint(std::vector<std::uint8_t>& canvas, std::uint32_t width, std::uint32_t height, const Card& card,
           std::uint64_t set_ms, std::uint64_t now_ms, float fade, CaptionDrawing& drawing) {
  // Only an empty canvas is sized and zeroed here. Any other is painted over as it is, so it must
  // already match width and height.
  if (canvas.empty()) canvas.assign(std::size_t{width} * height * 4, 0);
  const Look& look = card.top ? kTopLook : kNormalLook;
  const caption::Style style{.glitch_start = microseconds(set_ms),
                             .now = microseconds(now_ms),
                             .text = look.text,
                             .split_a = look.glitch_a,
                             .split_b = look.glitch_b,
                             .show_all = false};
  const caption::Box box = box_of(card.rect);
  drawing.haze(canvas, width, height, box, kBlackHaze, fade);
  // A top card gets the gold as a second layer over the black, so the order of these calls
  // matters.
  if (card.top) drawing.haze(canvas, width, height, box, kGoldHaze, fade);

  std::vector<caption::Line> lines;
  lines.reserve(card.lines.size());
  for (const Line& line : card.lines) lines.push_back({box_of(line.rect), line.text});
  drawing.draw(canvas, width, height, box, lines, fade, kNoBox, style);
}

}  // namespace show_out::card
