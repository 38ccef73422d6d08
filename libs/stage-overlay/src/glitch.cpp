// The state of glitch text at one time.
#include "stage_overlay/glitch.hpp"

#include <algorithm>
#include <cmath>

#include "base/text.hpp"

namespace stage_overlay::glitch {
namespace {

// Both times are in seconds; the split fades over this span however long the text is.
constexpr double kSplitSeconds = 0.45;
constexpr double kSettleWidth = 0.07;  // of the text, behind the reveal front

// The fractional part, negative results moved into [0, 1).
double frac(double x) {
  // trunc() rounds toward zero, so -1.25 first gives -0.25 and the correction makes it 0.75.
  const double f = x - std::trunc(x);
  return f < 0 ? f + 1 : f;
}

}  // namespace

// Depends on its two arguments alone, so a glyph keeps the same scrambled character for a whole
// tick.
double hash(double a, double b) {
  const double vx = frac(a * 123.34), vy = frac(b * 456.21);
  const double d = vx * (vx + 45.32) + vy * (vy + 45.32);
  return frac((vx + d) * (vy + d));
}

char32_t scrambled(double seed, std::size_t i, double tick) {
  const double h = hash(seed * 13 + static_cast<double>(i), tick);
  // A hash of 0.5 gives floor(21.5) = 21; the cap holds the index at 42 or below.
  const auto index = static_cast<std::size_t>(std::min(std::floor(h * 43), 42.0));
  return static_cast<char32_t>(kScramble[index]);
}

Frame frame_with(std::string_view text, std::uint64_t start, std::uint64_t now, double seed, const Colors& colors,
                 bool show_all) {
  const std::vector<base::Scalar> chars = base::scalars(text);
  // Counts at least one character, so empty text divides by 1 and yields a frame without glyphs.
  const double n = static_cast<double>(std::max<std::size_t>(chars.size(), 1));
  Frame frame;
  frame.before = now < start;
  // The times are microseconds and unsigned, so a start still ahead must not be subtracted: it
  // would wrap to a huge age.
  const double t = frame.before ? 0 : static_cast<double>(now - start) / 1e6;
  // 10 characters take 0.35 s; 5 are raised to 0.3 s and 40 held to 0.9 s.
  const double duration = std::clamp(0.035 * n, 0.3, 0.9);
  const double p = frame.before ? -1 : std::clamp(t / duration, 0.0, 1.0);
  const bool settling = p < 0.999;
  // Twenty ticks a second, so scrambled characters change every 50 ms.
  frame.tick = std::floor(static_cast<double>(now) / 1e6 * 20);
  frame.seed = seed;
  // Falls linearly from 0.5 at the start to 0 once the split time is over.
  const double m = frame.before ? 0 : std::clamp(0.5 * std::clamp(1 - t / kSplitSeconds, 0.0, 1.0), 0.0, 1.0);
  frame.intensity = static_cast<float>(m);
  frame.split_alpha_a = frame.intensity;
  frame.split_alpha_b = 0.6f * frame.intensity;
  frame.split_width = 0.07f * frame.intensity;
  frame.split_a = colors.split_a;
  frame.split_b = colors.split_b;

  frame.glyphs.reserve(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t real = chars[i].code;
    const double o = static_cast<double>(i) / n;
    // A glyph is pushed for each character, drawn or not, so glyph indices match character
    // indices.
    Glyph g{frame.tick, seed, 0, real, real, colors.text, false};
    if (frame.before || (!show_all && o > p) || base::is_white_space(real)) {
      // not drawn
    } else if (o > p || !settling) {
      g.present = true;
    } else {
      g.present = true;
      // With 10 characters, glyph 3 is scrambled while p lies from 0.3 up to 0.4.
      if (p < static_cast<double>(i + 1) / n) g.shown = scrambled(seed, i, frame.tick);  // the reveal front
      // Smoothstep from 1 down to 0 behind the front: 0.035 past the glyph's start, s is 0.5 and
      // so is settle.
      const double s = std::clamp((p - o) / kSettleWidth, 0.0, 1.0);
      g.settle = static_cast<float>(1 - (3 - 2 * s) * s * s);
    }
    frame.glyphs.push_back(g);
  }
  return frame;
}

}  // namespace stage_overlay::glitch

namespace stage_overlay::elements {

// Needs a boolean true and a non-empty string; a number or the string "true" does not switch it
// on.
bool glitching(const model::Element& element) {
  const json::Value* glitch = element.opts.find("glitch");
  const json::Value* text = element.opts.find("text");
  if (!glitch || !text) return false;
  const bool* on = glitch->if_bool();
  const json::String* words = text->if_string();
  return on && *on && words && !words->empty();
}

}  // namespace stage_overlay::elements
