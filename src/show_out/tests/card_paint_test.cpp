// What painting a card hands the caption drawing, and a card painted for real
// onto a full-size overlay canvas.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>

#include "show_out/card/paint.hpp"

namespace show_out::card {
namespace {

using Rgb = stage_overlay::themes::Rgb;

struct HazeCall {
  caption::Box box;
  caption::Rgba colour;
  float fade;
};
// Owns copies of the line texts, because the span passed to draw need not outlive the call.
struct DrawCall {
  caption::Box box;
  std::vector<std::pair<caption::Box, std::string>> lines;
  float fade;
  caption::Rgba box_colour;
  caption::Style look;
};

// Records every call, and checks each gets the whole canvas.
class RecordingDrawing final : public CaptionDrawing {
 public:
  // One list for both kinds keeps their order, so a test can check that the haze is painted before
  // the text.
  std::vector<std::variant<HazeCall, DrawCall>> calls;
  std::size_t canvas_bytes = 0;

  void haze(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height, caption::Box box,
            caption::Rgba colour, float fade) override {
    // Four bytes a pixel; widening the width first keeps the product out of 32-bit arithmetic. At
    // 1080 by 1920 it is 8,294,400 bytes.
    EXPECT_EQ(canvas.size(), std::size_t{width} * height * 4);
    canvas_bytes = canvas.size();
    calls.emplace_back(HazeCall{box, colour, fade});
  }
  void draw(std::span<std::uint8_t> canvas, std::uint32_t width, std::uint32_t height, caption::Box box,
            std::span<const caption::Line> lines, float fade, caption::Rgba box_colour,
            const caption::Style& look) override {
    EXPECT_EQ(canvas.size(), std::size_t{width} * height * 4);
    DrawCall call{box, {}, fade, box_colour, look};
    for (const auto& line : lines) call.lines.emplace_back(line.box, line.text);
    calls.emplace_back(std::move(call));
  }
};

bool same(const caption::Box& a, const caption::Box& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST(CardPaint, ANormalCardHandsTheDrawingItsLookAndTimes) {
  RecordingDrawing drawing;
  std::vector<std::uint8_t> canvas;
  paint(canvas, 1080, 1920, place("Thanks for the Galaxy", false), 1'700'000'000'000, 1'700'000'000'125, 0.5f, drawing);
  EXPECT_EQ(canvas.size(), std::size_t{1080} * 1920 * 4) << "an empty canvas is made transparent";
  EXPECT_EQ(drawing.canvas_bytes, canvas.size());

  ASSERT_EQ(drawing.calls.size(), 2u);
  const auto& haze = std::get<HazeCall>(drawing.calls[0]);
  // Two lines of 120 with 24 above and below make the height 288. The same 24 at the sides puts
  // the lines at x 84 with width 840 - 48 = 792.
  EXPECT_TRUE(same(haze.box, {60, 404, 840, 288}));
  EXPECT_EQ(haze.colour, 0xA0000000u) << "black at alpha 160";
  EXPECT_EQ(haze.fade, 0.5f);

  const auto& draw = std::get<DrawCall>(drawing.calls[1]);
  EXPECT_TRUE(same(draw.box, {60, 404, 840, 288}));
  ASSERT_EQ(draw.lines.size(), 2u);
  EXPECT_TRUE(same(draw.lines[0].first, {84, 428, 792, 120}));
  EXPECT_EQ(draw.lines[0].second, "Thanks for");
  EXPECT_TRUE(same(draw.lines[1].first, {84, 548, 792, 120}));
  EXPECT_EQ(draw.lines[1].second, "the Galaxy");
  EXPECT_EQ(draw.fade, 0.5f);
  EXPECT_EQ(draw.box_colour, 0u);
  // paint takes milliseconds, while the caption style takes microseconds, so both times are
  // multiplied by 1000.
  EXPECT_EQ(draw.look.glitch_start, 1'700'000'000'000'000u);
  EXPECT_EQ(draw.look.now, 1'700'000'000'125'000u);
  EXPECT_EQ(draw.look.text, (Rgb{255, 255, 255}));
  EXPECT_EQ(draw.look.split_a, (Rgb{255, 43, 214}));
  EXPECT_EQ(draw.look.split_b, (Rgb{0, 240, 255}));
  EXPECT_FALSE(draw.look.show_all);
}

TEST(CardPaint, ATopCardAddsAGoldHazeAndItsOwnLook) {
  RecordingDrawing drawing;
  std::vector<std::uint8_t> canvas(std::size_t{1080} * 1920 * 4, 7);
  // A tenth of the maximum still overflows 64 bits when multiplied by 1000, so the conversion has
  // to clamp and not wrap.
  const std::uint64_t far = std::numeric_limits<std::uint64_t>::max() / 10;
  paint(canvas, 1080, 1920, place("Thank you!", true), 5, far, 1.0f, drawing);
  EXPECT_EQ(canvas[0], 7) << "a canvas with pixels is painted over, not cleared";

  // Black haze, gold haze, then the text: a top card has one call more than a normal one, so its
  // draw is at index 2.
  ASSERT_EQ(drawing.calls.size(), 3u);
  const auto& black = std::get<HazeCall>(drawing.calls[0]);
  const auto& gold = std::get<HazeCall>(drawing.calls[1]);
  // One line gives 24 + 120 + 24 = 168. The top edge is 982, so the bottom is at 1150, where a
  // two-line top card also ends (862 + 288).
  EXPECT_TRUE(same(black.box, {60, 982, 840, 168}));
  EXPECT_EQ(black.colour, 0xA0000000u);
  EXPECT_TRUE(same(gold.box, {60, 982, 840, 168}));
  // The bytes run alpha, blue, green, red from the highest: 6E is 110, 5C is 92, A4 is 164 and C9
  // is 201.
  EXPECT_EQ(gold.colour, 0x6E5CA4C9u) << "gold (201, 164, 92) at alpha 110";
  EXPECT_EQ(gold.fade, 1.0f);

  const auto& draw = std::get<DrawCall>(drawing.calls[2]);
  EXPECT_EQ(draw.look.glitch_start, 5000u);
  EXPECT_EQ(draw.look.now, std::numeric_limits<std::uint64_t>::max()) << "saturates";
  EXPECT_EQ(draw.look.text, (Rgb{242, 230, 201}));
  EXPECT_EQ(draw.look.split_a, (Rgb{201, 164, 92}));
  EXPECT_EQ(draw.look.split_b, (Rgb{201, 164, 92}));
}

TEST(CardPaint, APartlyOffFrameCardIsClippedAtTheTop) {
  RecordingDrawing drawing;
  std::vector<std::uint8_t> canvas;
  Card card = place("Thanks for the Galaxy", true);
  // Moved by hand after place, to put the card partly above the frame. Clipping sets y to 0 and
  // takes the hidden part off the height: 288 - 28 = 260 for the card and 120 - 4 = 116 for its
  // first line.
  card.rect.y = -28;
  card.lines[0].rect.y = -4;
  paint(canvas, 1080, 1920, card, 0, 0, 1.0f, drawing);
  EXPECT_TRUE(same(std::get<HazeCall>(drawing.calls[0]).box, {60, 0, 840, 260}));
  EXPECT_TRUE(same(std::get<DrawCall>(drawing.calls[2]).lines[0].first, {84, 0, 792, 116}));
}

// A full-size overlay canvas: the card's pixels change, the rest stays clear.
TEST(CardPaint, TheStageCaptionDrawingPaintsInsideTheCard) {
  constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
  std::vector<std::uint8_t> canvas;
  const Card card = place("Thank you, luna-beats42", false);
  // With no drawing passed, paint uses its default one, so real pixels are written. The time is
  // two seconds after the card was set.
  paint(canvas, kWidth, kHeight, card, 1'000, 3'000, 1.0f);
  ASSERT_EQ(canvas.size(), std::size_t{kWidth} * kHeight * 4);
  // Alpha is the fourth byte of a pixel, hence the + 3.
  const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return canvas[(std::size_t{y} * kWidth + x) * 4 + 3]; };

  std::size_t inside = 0, outside = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y)
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      // The card's rectangle with its far edges left out: 60 + 840 = 900 and 404 + 288 = 692.
      const bool in = x >= 60 && x < 900 && y >= 404 && y < 692;
      (in ? inside : outside) += alpha(x, y) != 0;
    }
  // A quarter of the card's 241,920 pixels, a loose bound that does not depend on the exact shape
  // of haze or glyphs.
  EXPECT_GT(inside, std::size_t{840} * 288 / 4);
  EXPECT_EQ(outside, 0u);
  // The card's centre: 60 + 420 and 404 + 144.
  EXPECT_GT(alpha(480, 548), 100) << "the haze is densest in the middle";
}

}  // namespace
}  // namespace show_out::card
