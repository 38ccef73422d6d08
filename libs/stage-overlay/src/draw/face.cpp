// The only file of the overlay that speaks to FreeType.
#include "stage_overlay/draw/face.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BBOX_H
#include FT_BITMAP_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "base/text.hpp"

namespace stage_overlay::draw {
namespace {

constexpr float kMeasureSize = 100;
// Sizes come from documents: a glyph larger than any picture is not made.
constexpr float kMaxGlyphSize = 4096;
// Outlines come back in font units, so no pixel size is ever set on the face and scaling is done
// in `rasterise`.
constexpr FT_Int32 kLoadOutline = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Left glyph in the high half, right in the low: 3 and 5 give 0x00030005. Glyph indices are
// expected to fit 16 bits.
std::uint32_t pair_key(std::uint32_t left, std::uint32_t right) { return (left << 16) | (right & 0xFFFF); }

// Reads two bytes with no check of its own; callers make sure that `at + 1` is inside the table.
std::uint16_t be16(std::span<const FT_Byte> b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The pairs of the OpenType `kern` table (version 0): horizontal format-0
// subtables, summed, an override subtable replacing what came before. Values
// in font units. Anything else in the table is left out.
std::unordered_map<std::uint32_t, std::int32_t> read_kern_table(std::span<const FT_Byte> table) {
  std::unordered_map<std::uint32_t, std::int32_t> pairs;
  if (table.size() < 4 || be16(table, 0) != 0) return pairs;
  const std::uint16_t subtables = be16(table, 2);
  std::size_t at = 4;
  for (std::uint16_t n = 0; n < subtables && at + 6 <= table.size(); ++n) {
    const std::size_t length = be16(table, at + 2);
    const std::uint16_t coverage = be16(table, at + 4);
    // The low byte of the coverage word holds flags and the high byte the format, so 0x0001 is a
    // plain horizontal format-0 subtable.
    const bool horizontal = coverage & 1, minimum = coverage & 2, cross = coverage & 4, override = coverage & 8;
    const unsigned format = coverage >> 8;
    // A length shorter than the header cannot lead to the next subtable; zero would read this one
    // again.
    if (length < 6) break;
    // The pairs start after 14 bytes: the 6-byte subtable header and four 16-bit fields, of which
    // only the pair count is used.
    if (horizontal && !minimum && !cross && format == 0 && at + 14 <= table.size()) {
      const std::size_t count = be16(table, at + 6);
      const std::size_t first = at + 14;
      // Stops at the end of the table whatever the count claims, so a cut-off table gives the
      // pairs that are complete.
      for (std::size_t i = 0; i < count && first + i * 6 + 6 <= table.size(); ++i) {
        const std::size_t p = first + i * 6;
        const std::uint32_t key = pair_key(be16(table, p), be16(table, p + 2));
        // Kerning is signed: 0xFFCE means -50, which pulls the pair together.
        const auto value = static_cast<std::int16_t>(be16(table, p + 4));
        if (override) pairs[key] = value;
        else pairs[key] += value;
      }
    }
    at += length;
  }
  return pairs;
}

}  // namespace

struct Face::Font {
  // Its own library, so that no FreeType state is shared between faces.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<std::uint8_t> bytes;  // FreeType reads the font from here
  std::mutex lock;                  // around every use of `face` after loading

  std::unordered_map<char32_t, std::uint32_t> glyphs;
  std::vector<float> advances;  // by glyph index
  std::unordered_map<std::uint32_t, std::int32_t> kerning;
  float ascender = 0;
  float descender = 0;

  // The face goes before the library that made it, and this body runs before `bytes` is freed.
  // Null handles are skipped, so a half-loaded font can be dropped as well.
  ~Font() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  void set_weight(float weight) {
    FT_MM_Var* axes = nullptr;
    // A font without variation axes fails here and keeps its own weight.
    if (FT_Get_MM_Var(face, &axes) != 0) return;
    std::vector<FT_Fixed> coords(axes->num_axis);
    for (FT_UInt i = 0; i < axes->num_axis; ++i) {
      const FT_Var_Axis& axis = axes->axis[i];
      // Every axis needs a coordinate, so those other than weight get their default. Weight is in
      // 16.16 fixed point, 700 becoming 45875200, and is clamped to what the font offers.
      coords[i] = axis.def;
      if (axis.tag == FT_MAKE_TAG('w', 'g', 'h', 't'))
        coords[i] = std::clamp(static_cast<FT_Fixed>(std::lround(weight * 65536.0)), axis.minimum, axis.maximum);
    }
    FT_Set_Var_Design_Coordinates(face, axes->num_axis, coords.data());
    FT_Done_MM_Var(library, axes);
  }

  void read_tables() {
    FT_UInt index = 0;
    // A glyph index of 0 marks the end of the character map.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
      glyphs.emplace(static_cast<char32_t>(c), index);
    advances.assign(static_cast<std::size_t>(face->num_glyphs), 0);
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      FT_Fixed advance = 0;
      // Advances are in font units as well. A glyph whose advance cannot be read keeps 0, and
      // `shows` then reports its character as not shown.
      if (FT_Get_Advance(face, static_cast<FT_UInt>(g), kLoadOutline, &advance) == 0)
        advances[static_cast<std::size_t>(g)] = static_cast<float>(advance);
    }
    FT_ULong length = 0;
    // The first call, without a buffer, only asks for the length; the second fills the table.
    if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) == 0 && length > 0) {
      std::vector<FT_Byte> table(length);
      if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, table.data(), &length) == 0) kerning = read_kern_table(table);
    }
    ascender = face->ascender;
    descender = face->descender;
  }

  // The glyph's outline in font units loaded into the face's slot; null when
  // it has none. Called under the lock.
  FT_Outline* outline(std::uint32_t glyph) {
    if (FT_Load_Glyph(face, glyph, kLoadOutline) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return nullptr;
    return &slot->outline;
  }
};

Face::Face(std::unique_ptr<Font> font) : font_(std::move(font)) {}

Face::~Face() = default;

// Returns 0, the index of the missing glyph, for a character the font lacks.
std::uint32_t Face::glyph_index(char32_t c) const {
  auto it = font_->glyphs.find(c);
  return it == font_->glyphs.end() ? 0 : it->second;
}

float Face::advance(std::uint32_t glyph) const {
  return glyph < font_->advances.size() ? font_->advances[glyph] : 0;
}

float Face::kerning(std::uint32_t left, std::uint32_t right) const {
  if (font_->kerning.empty()) return 0;
  auto it = font_->kerning.find(pair_key(left, right));
  return it == font_->kerning.end() ? 0 : static_cast<float>(it->second);
}

bool Face::shows(char32_t c) const {
  if (base::is_white_space(c)) return false;
  const std::uint32_t glyph = glyph_index(c);
  return glyph != 0 && advance(glyph) > 0;
}

// Draws one glyph as 8-bit coverage, with `left` and `top` measured from the pen's whole pixel.
// Bad sizes, glyphs without an outline and FreeType errors all give an empty glyph.
Glyph Face::rasterise(char32_t c, float size, float phase_x, float phase_y) const {
  Glyph out;
  if (!(size > 0 && size <= kMaxGlyphSize)) return out;
  const std::uint32_t glyph = glyph_index(c);
  const double s = scale(size);
  // Held to the end, because the outline is scaled and moved in place inside the shared slot.
  std::lock_guard guard(font_->lock);
  FT_Outline* outline = font_->outline(glyph);
  if (!outline) return out;
  // To 26.6 pixels, y up, with the pen's fraction: the glyph's pixel sits at
  // (phase_x, phase_y) below and right of the pen.
  for (short i = 0; i < outline->n_points; ++i) {
    FT_Vector& p = outline->points[i];
    // There are 64 steps to a pixel. With s = 0.02 and a phase of 0.25, x = 500 becomes 10.25
    // pixels, stored as 656. The y phase is subtracted because y still points up here.
    p.x = std::lround((static_cast<double>(p.x) * s + phase_x) * 64);
    p.y = std::lround((static_cast<double>(p.y) * s - phase_y) * 64);
  }
  FT_BBox box;
  if (FT_Outline_Get_BBox(outline, &box) != 0) return out;
  // Rounded outwards so that partly covered edge pixels are kept: a left edge at 10.25 starts at
  // column 10.
  const auto left = static_cast<std::int32_t>(std::floor(box.xMin / 64.0));
  const auto right = static_cast<std::int32_t>(std::ceil(box.xMax / 64.0));
  const auto bottom = static_cast<std::int32_t>(std::floor(box.yMin / 64.0));
  const auto top = static_cast<std::int32_t>(std::ceil(box.yMax / 64.0));
  if (right <= left || top <= bottom) return out;
  out.left = left;
  // Flips to rows counted downwards: a top 20 pixels above the baseline gives -20.
  out.top = -top;
  out.width = right - left;
  out.height = top - bottom;
  out.coverage.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  // The bitmap starts at (0, 0), so the box's lower left corner is moved there.
  FT_Outline_Translate(outline, -static_cast<FT_Pos>(left) * 64, -static_cast<FT_Pos>(bottom) * 64);
  FT_Bitmap bitmap;
  FT_Bitmap_Init(&bitmap);
  bitmap.rows = static_cast<unsigned>(out.height);
  bitmap.width = static_cast<unsigned>(out.width);
  bitmap.pitch = out.width;  // positive: the first row is the top one
  bitmap.buffer = out.coverage.data();
  bitmap.num_grays = 256;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  if (FT_Outline_Get_Bitmap(font_->library, outline, &bitmap) != 0) return Glyph{};
  return out;
}

// Needs the tables from `read_tables`, since it looks up glyphs and advances. Without an outline
// for H, `cap_` keeps the value it had.
void Face::measure() {
  units_height_ = font_->ascender - font_->descender;
  if (!(units_height_ > 0)) units_height_ = 1;
  const Glyph h = rasterise(U'H', kMeasureSize, 0, 0);
  if (h.height > 0) cap_ = static_cast<float>(h.height) / kMeasureSize;
  float widest = 0;
  // Takes the widest digit, so a column of this width has room for any of them.
  for (char32_t d = U'0'; d <= U'9'; ++d) widest = std::max(widest, advance(glyph_index(d)));
  digit_ = widest * scale(kMeasureSize) / kMeasureSize;
}

std::unique_ptr<const Face> try_face(std::vector<std::uint8_t> bytes, bool set_weight, float weight) {
  auto font = std::make_unique<Face::Font>();
  // Must be in its final place before the face is opened, because FreeType keeps the pointer and
  // does not copy.
  font->bytes = std::move(bytes);
  if (FT_Init_FreeType(&font->library) != 0) {
    font->library = nullptr;
    return nullptr;
  }
  if (FT_New_Memory_Face(font->library, font->bytes.data(), static_cast<FT_Long>(font->bytes.size()), 0,
                         &font->face) != 0) {
    font->face = nullptr;
    return nullptr;
  }
  // Bitmap-only fonts are refused, as glyphs are drawn from outlines alone.
  if (!FT_IS_SCALABLE(font->face)) return nullptr;
  // The weight comes before the tables so that the stored advances belong to the weight that is
  // drawn.
  if (set_weight) font->set_weight(weight);
  font->read_tables();
  std::unique_ptr<Face> face(new Face(std::move(font)));
  face->measure();
  return face;
}

}  // namespace stage_overlay::draw
