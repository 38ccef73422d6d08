#pragma once
// Font faces of the overlay: a parsed font with the metrics text layout needs,
// the two built-in faces compiled into the program, and the system face that
// captions may use.
//
// A face is read by any thread. Everything text layout reads on every frame
// (the character map, advances, pair kerning, ascender and descender) is
// copied out of the font into read-only tables when the face loads; only
// rasterising a glyph goes back to the font, under the face's own lock.
// Faces never move, so a face's address identifies it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace stage_overlay::draw {

// One rasterised glyph: coverage 0..255, row-major, placed relative to the
// pen position (y down). An empty glyph is 0 × 0.
struct Glyph {
  std::vector<std::uint8_t> coverage;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

class Face {
 public:
  ~Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  // The glyph a character maps to; 0 when the font has none.
  std::uint32_t glyph_index(char32_t c) const;
  // Horizontal advance and pair kerning in font units.
  float advance(std::uint32_t glyph) const;
  float kerning(std::uint32_t left, std::uint32_t right) const;
  // Pixels per font unit at a size: size / (ascender − descender).
  float scale(float size) const { return size / units_height_; }

  // The capital H's pixel height and the widest digit's advance, per pixel of size.
  float cap() const { return cap_; }
  float digit() const { return digit_; }

  // False for white space, for a character the font does not map, and for a
  // glyph without a positive advance.
  bool shows(char32_t c) const;

  // The character's outline at `size`, shifted right by `phase_x` and down by
  // `phase_y` pixels, rasterised by accumulated area coverage. Empty for a
  // size that is not positive or above 4096 pixels.
  Glyph rasterise(char32_t c, float size, float phase_x, float phase_y) const;

 private:
  struct Font;
  explicit Face(std::unique_ptr<Font> font);
  void measure();

  std::unique_ptr<Font> font_;
  float units_height_ = 1;
  float cap_ = 0.7f;
  float digit_ = 0;

  friend std::unique_ptr<const Face> try_face(std::vector<std::uint8_t> bytes, bool set_weight, float weight);
};

// The first face of the font data; with `set_weight`, its "wght" variation set
// to `weight` (a font without that axis ignores it). Nothing when the data
// does not parse.
std::unique_ptr<const Face> try_face(std::vector<std::uint8_t> bytes, bool set_weight, float weight);

namespace faces {

// The two built-in faces, loaded once on first use: 0 "ZQ Pro" at weight
// 700, 1 "Bebas Neue". One that does not load stops the program ("bundled
// font"), since the fonts are part of it.
struct BuiltIn {
  const Face& operator[](std::size_t index) const;
  static constexpr std::size_t size() { return 2; }
};
inline constexpr BuiltIn FACES{};

}  // namespace faces

// "Bebas Neue" gives built-in face 1; any other name, the empty one too, face 0.
const Face& face_named(std::string_view name);

// The preferred font file found directly in the usual font folders, loaded at
// weight 700; nothing when none loads. Searches every time it is called.
std::unique_ptr<const Face> system_face();
// The folders it searches, in order, from the environment.
std::vector<std::filesystem::path> system_font_folders();
// The font files directly in `folders` whose names are in the preference
// table, best first (then by path).
std::vector<std::filesystem::path> system_font_candidates(std::span<const std::filesystem::path> folders);

namespace text_face {

// The system face, searched once on first use; null when there is none.
struct SystemFace {
  const Face* get() const;
};
inline constexpr SystemFace FACE{};

}  // namespace text_face

// The compiled-in font files, by file name.
struct EmbeddedFont {
  std::string_view name;
  std::span<const unsigned char> bytes;
};
std::span<const EmbeddedFont> embedded_fonts();

}  // namespace stage_overlay::draw
