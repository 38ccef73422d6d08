/*
 * Draws the idle picture, a two-coloured title with a bar under it on a plain background, straight
 * into memory the caller provides. The font is loaded on the first call and kept, together with
 * any load error, for all later ones. Sizes derive from the picture's height, with the title held
 * to its width, so the same code serves landscape and portrait.
 */
#include "camcore/idle_frame.hpp"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <system_error>

#include "camcore/pictures.hpp"

namespace camcore {
namespace {

// Cairo takes colour parts from 0 to 1, the brand colours run from 0 to 255.
void set_colour(cairo_t* cr, Brand::RGB c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Cairo caches font faces beyond their last reference, so the face and its
// library live for the whole process; one lock serializes drawing with it.
struct LoadedFont {
  std::mutex lock;
  cairo_font_face_t* face = nullptr;
  std::string error;
};

// The static initializer runs once, even with several threads calling. A failure is remembered as
// well: a font installed later is not noticed until the process restarts. Exactly one of face and
// error is meant for the caller, and render tests face first.
LoadedFont& loaded_font() {
  static LoadedFont* font = [] {
    auto* f = new LoadedFont;
    auto path = IdleFrame::font_path();
    if (!path) {
      f->error = path.error();
      return f;
    }
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      f->error = "font engine failed to start";
    } else if (FT_New_Face(lib, path->c_str(), 0, &face) != 0) {
      f->error = "font unreadable: " + path->string();
    } else {
      f->face = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    return f;
  }();
  return *font;
}

}  // namespace

std::expected<std::filesystem::path, std::string> IdleFrame::font_path() {
  static constexpr std::array<const char*, 2> candidates = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  // The first existing file wins, so the bold face is preferred. The error_code overload makes an
  // unreadable path count as absent instead of throwing.
  for (const char* candidate : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(candidate, ec)) return std::filesystem::path(candidate);
  }
  return std::unexpected(std::string("font missing: install fonts-dejavu-core (looked for ") + candidates[0] +
                         " and " + candidates[1] + ")");
}

std::expected<void, std::string> IdleFrame::render(std::uint8_t* into, long width, long height, long bytesPerRow) {
  auto& font = loaded_font();
  if (!font.face) return std::unexpected(font.error);
  // A row needs 4 bytes per pixel, so a width of 1280 takes at least 5120. Cairo may demand
  // stricter alignment of the stride, which the status check below catches.
  if (width <= 0 || height <= 0 || bytesPerRow < width * 4 || bytesPerRow % 4 != 0)
    return std::unexpected(std::string("no drawing surface for this picture size"));

  std::lock_guard guard(font.lock);
  // Cairo draws into the caller's buffer without copying or owning it, so the buffer must outlive
  // the surface. ARGB32 is a native-endian word, which lies in memory as B, G, R, A on a
  // little-endian machine.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(into, CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                                 static_cast<int>(height), static_cast<int>(bytesPerRow));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::unexpected(std::string("no drawing surface for this picture size"));
  }
  cairo_t* cr = cairo_create(surface);

  set_colour(cr, Brand::background);
  cairo_rectangle(cr, 0, 0, static_cast<double>(width), static_cast<double>(height));
  cairo_fill(cr);

  constexpr const char* first = "Zarnell ";
  constexpr const char* second = "Zovuzo";
  // A height of 1080 gives a size of 91.8 pixels.
  double size = 0.085 * static_cast<double>(height);
  cairo_set_font_face(cr, font.face);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t line{}, head{};
  cairo_text_extents(cr, "Zarnell Zovuzo", &line);
  // On a portrait picture that size would run past both edges; shrink the
  // title to nine tenths of the width instead of cutting it.
  if (line.width > 0.9 * static_cast<double>(width)) {
    // Text width grows about linearly with size: a title 1296 wide on a 720 picture is scaled by
    // 648 / 1296, one half. It is measured again because the centring below needs the new extents.
    size *= 0.9 * static_cast<double>(width) / line.width;
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, "Zarnell Zovuzo", &line);
  }
  // Measured after the size is final. Its x_advance includes the trailing space, which the ink
  // width leaves out, so the second word starts in the right place.
  cairo_text_extents(cr, first, &head);

  // Centre the glyphs' ink, not the advance box.
  const double x = (static_cast<double>(width) - line.width) / 2 - line.x_bearing;
  const double baseline = (static_cast<double>(height) - line.height) / 2 - line.y_bearing;
  set_colour(cr, Brand::ink);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, first);
  set_colour(cr, Brand::accent);
  cairo_move_to(cr, x + head.x_advance, baseline);
  cairo_show_text(cr, second);

  const double barWidth = 0.18 * line.width;
  // At a height of 240 the share would be 1.44 pixels; the floor of 2 keeps the bar visible.
  const double barHeight = std::max(0.006 * static_cast<double>(height), 2.0);
  const double barBottom = baseline + 0.55 * size;
  cairo_rectangle(cr, (static_cast<double>(width) - barWidth) / 2, barBottom - barHeight, barWidth, barHeight);
  cairo_fill(cr);

  // Pending drawing must reach the buffer before the caller reads it.
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return {};
}

}  // namespace camcore
