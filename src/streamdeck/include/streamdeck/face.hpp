#pragma once
// Every picture a keypad key shows, drawn in software as a square RGB face of
// the model's key size: captions, icons, page arrows, camera sources and
// Library videos, with a tiny 5 x 7 text engine and an anti-aliased dot.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace streamdeck::face {

// n x n x 3 bytes (red, green, blue), rows top to bottom.
using Pixels = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

inline constexpr Rgb kDark{40, 40, 48};
inline constexpr Rgb kDarker{24, 24, 28};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLiveOrange{255, 138, 28};
inline constexpr Rgb kLiveRed{235, 52, 64};

// Five column bytes, left to right; bit r (bit 0 the top) sets glyph row r.
using Glyph = std::array<std::uint8_t, 5>;
// The glyph of a character from space to '~'; nothing for any other.
std::optional<Glyph> glyph(char c);

// A caption fitted to a key: one or two lines, and the size of a font unit in pixels.
struct NameFit {
  std::vector<std::string> lines;
  float scale = 1;

  int step() const;          // pixels from one line to the next
  int glyph_height() const;  // pixels of one line
  int block_height() const;  // pixels of all lines
  int width(std::size_t chars) const;
};

NameFit fit_name(std::string_view text, std::uint32_t n);
// Draws one line with its top left at (x, y), anti-aliased by 3 x 3 samples
// a pixel; pixels outside the face are skipped.
void text(Pixels& face, std::uint32_t n, int x, int y, std::string_view line, float scale);
// An anti-aliased dot of `radius` pixels, blended with `opacity` (0 to 1).
void disc(Pixels& face, std::uint32_t n, Rgb colour, double cx, double cy, double radius, double opacity);

// A caption on a plain key; `dim` darkens the whole face (a key that does nothing now).
Pixels label(std::string_view name, std::uint32_t n, bool dim);
// An RGBA picture `edge` pixels square above its caption; a plain label when
// the bytes are not edge x edge x 4.
Pixels icon(std::uint32_t n, std::span<const std::uint8_t> rgba, std::uint32_t edge, std::string_view name);
// The page arrows: a chevron pointing back ("<") or forward (">").
Pixels arrow(std::uint32_t n, bool back);
// A camera source with its 90 x 160 thumbnail (when it is exactly that) and,
// when it is the live source, an orange frame and a red dot.
Pixels source(std::string_view name, std::uint32_t n, bool live, std::optional<std::span<const std::uint8_t>> thumb);

// A Library video key.
struct Video {
  std::optional<Pixels> poster;  // used when exactly n x n x 3
  std::string name;
  std::uint64_t tick = 0;  // 150 ms periods, for the spinner and the progress strip
  bool busy = false;       // still being made: spinner and progress strip instead of a sign
  bool playing = false;    // a stop square instead of a play triangle
};
Pixels compose(std::uint32_t n, const Video& video);

// A WebP poster fitted to the key: keyed over the dark background unless
// `keyed` is false, cropped to its centred square and box-averaged to n x n.
// Nothing when the bytes are not a WebP picture or their header claims a
// side over 4096 pixels (checked before any pixel is decoded).
std::optional<Pixels> poster(std::span<const std::uint8_t> webp, std::uint32_t n, bool keyed);

}  // namespace streamdeck::face
