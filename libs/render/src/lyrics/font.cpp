/*
 * Measures one line of text and draws it, centred, into a single channel of an RGBA picture using
 * FreeType outlines. open sets up a face from font bytes in memory and keeps its metrics in font
 * units. draw calls measure first to shrink and centre the line, then walks the same glyphs with
 * the same kerning, so both agree on the width. FreeType hands the coverage back through
 * add_spans, which writes the pixels.
 */
#include "render/detail/lyrics/font.hpp"

#include <algorithm>
#include <cmath>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "base/panic.hpp"
#include "base/text.hpp"
#include "render/detail/lyrics/inter_bold.hpp"
#include "render_text/sfnt_tables.hpp"

namespace render::lyrics {

// Owns both FreeType handles. Copying is ruled out because two copies would release the same
// handles.
struct LyricFont::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  std::vector<unsigned char> kern;  // the legacy `kern` table; empty when the face has none
  float upem = 1000.0f;
  float ascender = 0.0f;   // font units, upwards
  float descender = 0.0f;  // font units, negative below the baseline

  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  // The face goes first, since it belongs to the library. The null checks let a half-opened Face
  // be destroyed.
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // FreeType answers 0, the font's missing-glyph shape, for a character the face lacks.
  std::uint16_t glyph_of(char32_t code) const { return static_cast<std::uint16_t>(FT_Get_Char_Index(face, code)); }
  float advance(std::uint16_t glyph) const {
    FT_Fixed units = 0;
    // Without scaling FreeType reports the advance in font units, the same unit as the kerning, so
    // the two can be added.
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &units) != 0) return 0.0f;
    return static_cast<float>(units);
  }
  float kerning(std::uint16_t left, std::uint16_t right) const {
    if (kern.empty()) return 0.0f;
    return render_text::font::kern_pair(kern, left, right).value_or(0);
  }
  std::vector<std::uint16_t> glyphs(std::string_view text) const {
    std::vector<std::uint16_t> out;
    for (const base::Scalar& scalar : base::scalars(text)) out.push_back(glyph_of(scalar.code));
    return out;
  }
};

namespace {

std::vector<unsigned char> kern_table(FT_Face face) {
  FT_ULong length = 0;
  // Asked twice: with no buffer FreeType only reports the length, and the second call fills the
  // bytes.
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, nullptr, &length) != 0 || length == 0) return {};
  std::vector<unsigned char> bytes(length);
  if (FT_Load_Sfnt_Table(face, TTAG_kern, 0, bytes.data(), &length) != 0) return {};
  return bytes;
}

// Coverage spans from FreeType (rows upwards from the baseline of the
// picture's top edge) added into one channel.
struct SpanTarget {
  Picture picture;
  std::uint32_t channel = 0;
};

void add_spans(int y, int count, const FT_Span* spans, void* user) {
  const auto& target = *static_cast<const SpanTarget*>(user);
  // y counts upwards from the top edge, so the picture's rows have negative y: -1 is row 0, and in
  // a picture 10 high -10 is row 9.
  const long row = -static_cast<long>(y) - 1;
  if (row < 0 || row >= static_cast<long>(target.picture.height)) return;
  for (int i = 0; i < count; ++i) {
    const long first = std::max<long>(spans[i].x, 0);
    const long end = std::min<long>(static_cast<long>(spans[i].x) + spans[i].len, target.picture.width);
    for (long x = first; x < end; ++x) {
      std::uint8_t& byte =
          target.picture.rgba[(static_cast<std::size_t>(row) * target.picture.width + static_cast<std::size_t>(x)) * 4 +
                              target.channel];
      // Adds to what is there, so overlapping glyphs do not erase each other, and stops at 255:
      // 200 + 100 gives 255 instead of wrapping.
      byte = static_cast<std::uint8_t>(std::min(255, byte + spans[i].coverage));
    }
  }
}

}  // namespace

LyricFont::LyricFont(std::unique_ptr<Face> face) : face_(std::move(face)) {}
// Defined here, where Face is complete, as unique_ptr needs in order to delete it.
LyricFont::~LyricFont() = default;
LyricFont::LyricFont(LyricFont&&) noexcept = default;
LyricFont& LyricFont::operator=(LyricFont&&) noexcept = default;

// FreeType reads from bytes without copying them, so they must outlive the font. On each failure
// the unique_ptr releases what was set up so far.
std::optional<LyricFont> LyricFont::open(std::span<const unsigned char> bytes) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return std::nullopt;
  if (FT_New_Memory_Face(face->library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face->face) != 0) {
    face->face = nullptr;
    return std::nullopt;
  }
  // Bitmap-only faces are refused, because draw works on outlines.
  if (!FT_IS_SCALABLE(face->face)) return std::nullopt;
  face->kern = kern_table(face->face);
  // A face that reports no units per em gets 1000, which keeps the later divisions from dividing
  // by zero.
  face->upem = face->face->units_per_EM ? face->face->units_per_EM : 1000.0f;
  face->ascender = face->face->ascender;
  face->descender = face->face->descender;
  return LyricFont(std::move(face));
}

// Takes the first compiled-in file that opens and panics if none does.
LyricFont LyricFont::inter_bold() {
  for (const InterBold& file : inter_bold_files()) {
    if (auto font = open(file.bytes)) return std::move(*font);
  }
  base::panic("the compiled-in Inter Bold cannot be read");
}

// Sums in font units and scales once at the end: advances of 600 and 700 with a kerning of -50
// make 1250 units, or 50 pixels at size 40 and 1000 units per em.
float LyricFont::measure(std::string_view text, float size) const {
  float units = 0.0f;
  std::optional<std::uint16_t> previous;
  for (std::uint16_t glyph : face_->glyphs(text)) {
    if (previous) units += face_->kerning(*previous, glyph);
    units += face_->advance(glyph);
    previous = glyph;
  }
  return units * size / face_->upem;
}

void LyricFont::draw(Picture picture, std::string_view text, const LinePlace& place) const {
  const float width = measure(text, place.size);
  // Shrinks a line that is too wide and does not enlarge a short one: a width of 500 with 400
  // allowed gives 0.8.
  const float fit = width > place.max_width ? place.max_width / width : 1.0f;
  const float s = place.size / face_->upem;
  const float k = s * fit;
  // Puts the middle between ascender and descender on centre_row. With 900, -300, s = 0.05 and
  // centre row 50 the baseline is row 65, and the line spans rows 20 to 80.
  const float baseline = place.centre_row + (face_->ascender + face_->descender) * s / 2.0f;
  float pen = (static_cast<float>(picture.width) - width * fit) / 2.0f;

  SpanTarget target{picture, place.channel};
  FT_Raster_Params params{};
  // Direct mode sends spans to the callback instead of filling a bitmap, and the clip flag makes
  // FreeType honour clip_box.
  params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
  params.gray_spans = add_spans;
  params.user = &target;
  params.clip_box = {0, -static_cast<FT_Pos>(picture.height), static_cast<FT_Pos>(picture.width), 0};

  std::optional<std::uint16_t> previous;
  for (std::uint16_t glyph : face_->glyphs(text)) {
    if (previous) pen += face_->kerning(*previous, glyph) * k;
    previous = glyph;
    const FT_Face face = face_->face;
    // A glyph without contours, such as a space, draws nothing but still moves the pen below.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0 && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
        face->glyph->outline.n_contours > 0) {
      // Font units to 26.6 pixels at the pen, y upwards with the picture's
      // top edge at 0, so the pen's fraction of a pixel is kept.
      FT_Outline& outline = face->glyph->outline;
      for (short i = 0; i < outline.n_points; ++i) {
        FT_Vector& p = outline.points[i];
        const float x = pen + static_cast<float>(p.x) * k;
        const float y = static_cast<float>(p.y) * k - baseline;
        // 26.6 format has 64 steps per pixel, so 10.5 pixels become 672. This overwrites the
        // loaded glyph's points, which is why each glyph is loaded again even when a letter
        // repeats.
        p.x = std::lround(x * 64.0f);
        p.y = std::lround(y * 64.0f);
      }
      params.source = &outline;
      FT_Outline_Render(face_->library, &outline, &params);
    }
    pen += face_->advance(glyph) * k;
  }
}

}  // namespace render::lyrics
