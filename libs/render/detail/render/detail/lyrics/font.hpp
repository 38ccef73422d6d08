#pragma once
// `LyricFont`: one face the band measures and rasterises its lines with.
// Advances and legacy `kern` pairs give the widths (no other shaping);
// FreeType's anti-aliased rasteriser gives the letters' coverage. Used from
// one thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace render::lyrics {

// An RGBA picture, rows top first, 4 bytes a pixel, written one channel at a time.
struct Picture {
  std::span<std::uint8_t> rgba;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Where `LyricFont::draw` puts a line.
struct LinePlace {
  std::uint32_t channel = 0;  // 0 red, 1 green, 2 blue
  float size = 0.0f;          // pixels per em before fitting
  float centre_row = 0.0f;    // the middle of the ascender-to-descender band
  float max_width = 0.0f;     // a wider line is scaled down to this, both ways
};

class LyricFont {
 public:
  // Face 0 of `bytes`, which must outlive the font; none when FreeType
  // cannot read it.
  static std::optional<LyricFont> open(std::span<const unsigned char> bytes);
  // The compiled-in bold Inter; panics when it cannot be read (it is part
  // of the program).
  static LyricFont inter_bold();

  LyricFont(LyricFont&&) noexcept;
  LyricFont& operator=(LyricFont&&) noexcept;
  ~LyricFont();

  // The width in pixels of `text` (UTF-8) at `size` pixels per em: the
  // advances of its glyphs plus the `kern` pairs between neighbours.
  float measure(std::string_view text, float size) const;

  // Adds the coverage of `text`, centred across the picture, to one channel:
  // each covered pixel's byte grows by the coverage (saturating at 255);
  // pixels outside the picture are skipped and glyphs without an outline only
  // advance the pen, whose sub-pixel position is kept.
  void draw(Picture picture, std::string_view text, const LinePlace& place) const;

 private:
  struct Face;
  explicit LyricFont(std::unique_ptr<Face> face);
  std::unique_ptr<Face> face_;
};

}  // namespace render::lyrics
