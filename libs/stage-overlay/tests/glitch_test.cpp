// The glitch reveal: its state over time and its drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "draw_fixture.hpp"
#include "stage_overlay/glitch.hpp"

namespace stage_overlay::glitch {
namespace {

// Drives frame_with, which turns a text, a start, a clock reading and a seed into a Frame of
// glyphs plus split strengths, and checks that state at chosen moments. A Frame holds the whole
// picture for one instant, so each test can jump straight to the time it cares about. One test
// also passes a Frame to text_glitch on a Canvas, and the last one covers the option check that
// decides whether an element glitches.
constexpr Colors kColors{{255, 255, 255}, {0xFF, 0x2B, 0xD6}, {0x00, 0xF0, 0xFF}};
// In microseconds, so 5 s. It is not zero because the tick follows the clock itself, not the time
// since the start.
constexpr std::uint64_t kStart = 5'000'000;

// A blank counts as finished when it is not present, so texts with spaces can pass; other
// characters must be present, unscrambled and fully settled.
bool all_real(const Frame& f) {
  return std::all_of(f.glyphs.begin(), f.glyphs.end(), [](const Glyph& g) {
    return g.shown == g.real && g.settle == 0 && g.present == (g.real != U' ');
  });
}

// Exact values pin the hash, so a given seed, character index and tick keep giving the same
// scrambled character.
TEST(Hash, MatchesHandComputedValues) {
  EXPECT_EQ(hash(0, 0), 0.0);
  EXPECT_NEAR(hash(1, 2), 0.07567103987730661, 1e-12);
  EXPECT_NEAR(hash(-3.5, 7.25), 0.3366454283031999, 1e-12) << "negative fractions move into [0, 1)";
  EXPECT_NEAR(hash(67, 40), 0.9507959922425471, 1e-12);
  EXPECT_EQ(kScramble.size(), 43u);
  EXPECT_EQ(scrambled(5, 2, 40), U'<');
  EXPECT_EQ(scrambled(0, 0, 0), U'A');
  EXPECT_EQ(scrambled(1, 3, 17), U'/');
}

TEST(FrameWith, BeforeTheStartNothingIsDrawn) {
  // One microsecond early. The last argument shows characters ahead of the reveal, yet it must not
  // win over the start time.
  const Frame f = frame_with("HELLO", kStart, kStart - 1, 0, kColors, true);
  EXPECT_TRUE(f.before);
  EXPECT_EQ(f.intensity, 0);
  EXPECT_TRUE(std::none_of(f.glyphs.begin(), f.glyphs.end(), [](const Glyph& g) { return g.present; }));
  draw::testing::Canvas c(120, 40, draw::testing::theme_named("glass"));
  c.surface.text_glitch(draw::Type{draw::faces::FACES[0], 20}, f, draw::Align::Left, 4, 20);
  // The canvas begins fully transparent, so one non-zero byte would reveal a stray draw.
  EXPECT_TRUE(std::all_of(c.pixels.begin(), c.pixels.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(FrameWith, SplitAndBandsFadeOutBy450Ms) {
  const Frame first = frame_with("HELLO", kStart, kStart, 0, kColors, false);
  EXPECT_FLOAT_EQ(first.intensity, 0.5f);
  EXPECT_FLOAT_EQ(first.split_alpha_b, 0.3f);
  EXPECT_FLOAT_EQ(first.split_width, 0.035f);
  EXPECT_GT(frame_with("HELLO", kStart, kStart + 449'000, 0, kColors, false).intensity, 0);
  // The comparisons with 0 are exact: the fade has to end at 450 ms, not just become faint.
  const Frame later = frame_with("HELLO", kStart, kStart + 450'000, 0, kColors, false);
  EXPECT_EQ(later.intensity, 0);
  EXPECT_EQ(later.split_alpha_a, 0);
  EXPECT_EQ(later.split_width, 0);
}

TEST(FrameWith, EveryCharacterIsRealAfterTheRevealTime) {
  // 11 characters: d = max(0.035 · 11, 0.3) = 0.385 s.
  EXPECT_FALSE(all_real(frame_with("GLITCH TEXT", kStart, kStart + 380'000, 3, kColors, false)));
  // The end is inclusive: at exactly 385 ms the last character is already settled. The 0.3 s floor
  // matters up to 8 characters, as 0.035 · 8 = 0.28.
  EXPECT_TRUE(all_real(frame_with("GLITCH TEXT", kStart, kStart + 385'000, 3, kColors, false)));
}

TEST(FrameWith, TwentyCharactersTakeSevenTenthsOfASecond) {
  const std::string text = "ABCDEFGHIJ KLMNOPQRS";  // 20 characters, one blank
  const Frame early = frame_with(text, kStart, kStart + 600'000, 0, kColors, false);
  // 0.6 / 0.7 = 0.857, while the last of 20 characters begins at 19 / 20 = 0.95.
  EXPECT_FALSE(early.glyphs.back().present);
  EXPECT_TRUE(early.glyphs.front().present);
  EXPECT_TRUE(all_real(frame_with(text, kStart, kStart + 700'000, 0, kColors, false)));

  const Frame shown = frame_with(text, kStart, kStart, 0, kColors, true);
  for (const Glyph& g : shown.glyphs) EXPECT_EQ(g.present, g.real != U' ') << static_cast<char>(g.real);
  EXPECT_EQ(shown.glyphs.back().shown, U'S') << "shown plainly ahead of the reveal";
}

TEST(FrameWith, TheRevealFrontScramblesAndFreshCharactersSettle) {
  const std::string text = "ABCDEFGHIJKLMNOPQRST";
  // p = 0.31 / 0.7: the front is inside character 8 (o = 0.4 .. 0.45).
  const Frame f = frame_with(text, kStart, kStart + 310'000, 2, kColors, false);
  // p = 0.443 and character 8 starts at 0.40, so G = (0.443 - 0.40) / 0.07 = 0.61. Character 9
  // starts at 0.45 and is still absent.
  const Glyph& front = f.glyphs[8];
  EXPECT_TRUE(front.present);
  EXPECT_EQ(front.shown, scrambled(2, 8, f.tick));
  EXPECT_GT(front.settle, 0.3f) << "G = 0.61";
  EXPECT_LT(front.settle, 0.35f);
  EXPECT_EQ(f.glyphs[7].shown, U'H');
  EXPECT_FALSE(f.glyphs[9].present);
  EXPECT_EQ(f.glyphs[0].settle, 0) << "settled 0.07 behind the front";
  // 5.31 · 20 = 106.2, so tick 106; a tick lasts 50 ms.
  EXPECT_EQ(f.tick, std::floor(5.31 * 20));
}

TEST(FrameWith, SeedsChangeTheScramble) {
  int differing = 0;
  // Steps of one tick give 14 frames. Two seeds can pick the same character by chance, so a few
  // differences are enough.
  for (std::uint64_t t = 0; t < 700'000; t += 50'000) {
    const Frame a = frame_with("ABCDEFGHIJKLMNOPQRST", kStart, kStart + t, 0, kColors, false);
    const Frame b = frame_with("ABCDEFGHIJKLMNOPQRST", kStart, kStart + t, 1, kColors, false);
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) differing += a.glyphs[i].shown != b.glyphs[i].shown;
  }
  EXPECT_GE(differing, 5);
}

TEST(Glitching, NeedsGlitchTrueAndAText) {
  // The flag must be the boolean true, so the number 1 is refused, and the text must be a
  // non-empty string.
  const struct {
    const char* opts;
    bool want;
  } cases[] = {{R"({"glitch": true, "text": "Hi"})", true},   {R"({"glitch": true, "text": ""})", false},
               {R"({"glitch": 1, "text": "Hi"})", false},     {R"({"glitch": false, "text": "Hi"})", false},
               {R"({"glitch": true, "text": 5})", false},     {R"({"text": "Hi"})", false}};
  for (const auto& c : cases) {
    model::Element element;
    element.opts = *json::parse(c.opts)->if_object();
    EXPECT_EQ(elements::glitching(element), c.want) << c.opts;
  }
}

}  // namespace
}  // namespace stage_overlay::glitch
