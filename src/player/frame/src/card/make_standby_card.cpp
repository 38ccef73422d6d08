// Draws the standby card (1080 x 1920) that the output shows while no camera
// frame is there: an 8-bit RGB PNG for the studio, or the raw BGRA rows the
// camera daemon serves (a name ending in ".bgra"). Run at build time:
//   make_standby_card <output.png | output.bgra>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "vcam_core/frame.hpp"

namespace {

// Doubles, so that halves and fractions of the size are not cut to whole pixels. Sideways
// positions follow from kW, while the heights given in main are plain numbers chosen within 1920
// rows.
constexpr double kW = vcam_core::kOutputSize.width, kH = vcam_core::kOutputSize.height;
constexpr double kOrange[3] = {1.0, 0.48, 0.13};

void set(cairo_t* cr, const double (&c)[3], double a = 1) { cairo_set_source_rgba(cr, c[0], c[1], c[2], a); }

// Uses the font, size and colour that the caller has set on the context; `y` is the baseline, not
// the top of the text.
void centred_text(cairo_t* cr, const char* text, double y) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // x_bearing is the gap from the pen to the left edge of the ink, so taking it off centres the
  // ink itself. Ink 200 wide with a bearing of 4 puts the pen at 540 - 104 = 436 and the ink from
  // 440 to 640.
  cairo_move_to(cr, kW / 2 - (e.width / 2 + e.x_bearing), y);
  cairo_show_text(cr, text);
}

void background(cairo_t* cr) {
  cairo_set_source_rgb(cr, 10 / 255.0, 11 / 255.0, 13 / 255.0);
  cairo_paint(cr);
  // Both circles share a centre at y = 864, so the glow fades evenly to nothing at 620 pixels.
  // Past that radius the last stop goes on with alpha 0 and leaves the background as painted.
  cairo_pattern_t* glow = cairo_pattern_create_radial(kW / 2, kH * 0.45, 0, kW / 2, kH * 0.45, 620);
  cairo_pattern_add_color_stop_rgba(glow, 0, kOrange[0], kOrange[1], kOrange[2], 0.16);
  cairo_pattern_add_color_stop_rgba(glow, 1, kOrange[0], kOrange[1], kOrange[2], 0);
  cairo_set_source(cr, glow);
  cairo_paint(cr);
  // The context holds its own reference to the pattern; this gives up the one from its creation.
  cairo_pattern_destroy(glow);
}

void tile_icon(cairo_t* cr, double cx, double cy, double r) {
  set(cr, kOrange);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // The triangle reaches further right of the centre than left, about 55 pixels against 34 at r =
  // 120, which keeps its centre of mass within 4 pixels of the circle's.
  cairo_move_to(cr, cx - r * 0.28, cy - r * 0.42);
  cairo_line_to(cr, cx + r * 0.46, cy);
  cairo_line_to(cr, cx - r * 0.28, cy + r * 0.42);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void product_name(cairo_t* cr, double y) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 92);
  cairo_text_extents_t first, second;
  cairo_text_extents(cr, "Zarnell ", &first);
  cairo_text_extents(cr, "Zovuzo", &second);
  // The first word counts by its advance, because the ink width leaves out the trailing space; the
  // second counts by its ink. The extents hold only for the font and size selected above, so those
  // must be set before measuring.
  const double x = kW / 2 - (first.x_advance + second.width) / 2;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, "Zarnell ");
  set(cr, kOrange);
  cairo_move_to(cr, x + first.x_advance, y);
  cairo_show_text(cr, "Zovuzo");
}

void ready_pill(cairo_t* cr, double cy) {
  const double w = 230, h = 72, x = kW / 2 - w / 2, y = cy - h / 2, r = h / 2;
  // The text drawn before leaves a current point behind; without a new sub-path the first arc
  // would be joined to it by a line.
  cairo_new_sub_path(cr);
  // The right half circle runs from top to bottom and the left one from bottom to top. cairo_arc
  // joins them with the bottom edge, and closing the path adds the top edge.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, M_PI / 2);
  cairo_arc(cr, x + r, y + r, r, M_PI / 2, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
  cairo_fill(cr);
  set(cr, kOrange);
  cairo_arc(cr, x + 44, cy, 11, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 36);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, x + 76, cy + 13);
  cairo_show_text(cr, "Ready");
}

// Writes the picture as rows of blue, green, red and opaque alpha, without
// padding or header.
cairo_status_t write_bgra(cairo_surface_t* surface, const char* path) {
  // Pending drawing must reach the pixel memory before it is read directly.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  // Rows are found by the stride, which may be larger than width x 4; only the width's pixels are
  // written, so the output has no padding.
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return CAIRO_STATUS_WRITE_ERROR;
  bool written = true;
  for (int y = 0; y < height && written; ++y) {
    // RGB24 keeps each pixel as a native 32-bit 0xXXRRGGBB word.
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width && written; ++x) {
      // Shifts take the colours out of the word whatever the machine's byte order, and the word's
      // unused top byte is replaced by 255. The orange 0x00FF7A21 is written as 21 7A FF FF.
      const unsigned char pixel[4] = {static_cast<unsigned char>(row[x]), static_cast<unsigned char>(row[x] >> 8),
                                      static_cast<unsigned char>(row[x] >> 16), 255};
      written = std::fwrite(pixel, 1, 4, out) == 4;
    }
  }
  // Buffered bytes may be written only now, so a full disk can first show here.
  if (std::fclose(out) != 0) written = false;
  return written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_standby_card <output.png | output.bgra>\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kW), static_cast<int>(kH));
  cairo_t* cr = cairo_create(surface);
  background(cr);
  tile_icon(cr, kW / 2, 700, 120);
  product_name(cr, 960);
  ready_pill(cr, 1080);
  // The pill left the bold face selected; both lines of text below use this one.
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 40);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  centred_text(cr, "Connect a camera to start your stream", 1220);
  cairo_set_font_size(cr, 30);
  set(cr, kOrange);
  centred_text(cr, "Your studio is on and waiting", 1800);
  cairo_destroy(cr);
  // Only the ending of the name decides, in lower case; any other name gets a PNG.
  const bool raw = std::string_view(argv[1]).ends_with(".bgra");
  const cairo_status_t status = raw ? write_bgra(surface, argv[1]) : cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_standby_card: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
