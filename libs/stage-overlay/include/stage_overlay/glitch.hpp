#pragma once
// Glitch text: characters revealed one after another, the one at the reveal
// front cycling through random glyphs, fresh ones shimmering sideways, and
// for the first 0.45 s colour-split fringes and flashing bands. The state is
// a pure function of the text, the two times and a seed; `Surface::text_glitch`
// draws it.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "stage_overlay/documents.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::glitch {

// One character of a frame.
struct Glyph {
  double tick = 0;
  double seed = 0;
  float settle = 0;  // 1 when just revealed, falling to 0
  char32_t shown = 0;
  char32_t real = 0;
  themes::Rgb color;
  bool present = false;  // drawn at all
};

struct Colors {
  themes::Rgb text;
  themes::Rgb split_a;
  themes::Rgb split_b;
};

struct Frame {
  std::vector<Glyph> glyphs;  // one per character of the text
  float split_alpha_a = 0;    // = intensity
  float split_alpha_b = 0;    // = 0.6 · intensity
  double tick = 0;
  double seed = 0;
  float intensity = 0;    // 0.5 at the start, 0 from 0.45 s on
  float split_width = 0;  // 0.07 · intensity, of the size
  bool before = false;    // the effect has not started: nothing is drawn
  themes::Rgb split_a;
  themes::Rgb split_b;
};

// The characters the reveal front cycles through (no I, no O).
inline constexpr std::string_view kScramble = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789#%&*+/<>=";

// The state of `text` at `now`; times in microseconds. With `show_all`,
// characters the reveal has not reached yet show plainly.
Frame frame_with(std::string_view text, std::uint64_t start, std::uint64_t now, double seed, const Colors& colors,
                 bool show_all);

// The hash of glitch text, 0 to 1.
double hash(double a, double b);
// The scramble character shown for character i at a tick.
char32_t scrambled(double seed, std::size_t i, double tick);

}  // namespace stage_overlay::glitch

namespace stage_overlay::elements {

// The element's options ask for glitch text: "glitch" is true and "text" a
// non-empty string.
bool glitching(const model::Element& element);

}  // namespace stage_overlay::elements
