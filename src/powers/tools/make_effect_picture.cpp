// Draws the show's effect picture "rave.png" (1080 x 1920, 8-bit RGB) that a
// sound-only power pulses over the camera: stage light beams fanning down from
// the top corners and a glow along the frame's edges in the brand's orange,
// magenta and cyan. The picture is read with black as transparent, so the
// middle of the frame, where the streamer is, stays black and the camera
// shows through. Run at build time:
//   make_effect_picture <output.png>
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "vcam_core/frame.hpp"

namespace {

constexpr double kW = vcam_core::kOutputSize.width, kH = vcam_core::kOutputSize.height;

struct Colour {
  double r, g, b;
};
constexpr Colour kOrange{1.0, 0.48, 0.13};
constexpr Colour kMagenta{0.95, 0.15, 0.75};
constexpr Colour kCyan{0.15, 0.85, 1.0};

// A beam from (x, y) towards `angle` (radians, 0 pointing straight down),
// `spread` wide, bright at its source and fading out along its length.
void beam(cairo_t* cr, double x, double y, double angle, double spread, const Colour& c) {
  const double length = kH * 1.1;
  cairo_pattern_t* fade = cairo_pattern_create_radial(x, y, 0, x, y, length);
  cairo_pattern_add_color_stop_rgba(fade, 0, c.r, c.g, c.b, 0.95);
  cairo_pattern_add_color_stop_rgba(fade, 0.55, c.r, c.g, c.b, 0.35);
  cairo_pattern_add_color_stop_rgba(fade, 1, c.r, c.g, c.b, 0);
  cairo_move_to(cr, x, y);
  for (const double side : {-spread / 2, spread / 2})
    cairo_line_to(cr, x + length * std::sin(angle + side), y + length * std::cos(angle + side));
  cairo_close_path(cr);
  cairo_set_source(cr, fade);
  cairo_fill(cr);
  cairo_pattern_destroy(fade);
}

// The band (x, y, w, h) lit from its outer side (ox, oy), fading out towards (ix, iy).
void edge_glow(cairo_t* cr, double x, double y, double w, double h, double ox, double oy, double ix, double iy,
               const Colour& c) {
  cairo_pattern_t* fade = cairo_pattern_create_linear(ox, oy, ix, iy);
  cairo_pattern_add_color_stop_rgba(fade, 0, c.r, c.g, c.b, 0.9);
  cairo_pattern_add_color_stop_rgba(fade, 1, c.r, c.g, c.b, 0);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, fade);
  cairo_fill(cr);
  cairo_pattern_destroy(fade);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_effect_picture <output.png>\n");
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kW), static_cast<int>(kH));
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Light adds up where beams cross, as it does on a stage.
  cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
  beam(cr, 0, 0, 0.3, 0.16, kMagenta);
  beam(cr, 0, 0, 0.9, 0.12, kCyan);
  beam(cr, kW, 0, -0.3, 0.16, kCyan);
  beam(cr, kW, 0, -0.9, 0.12, kMagenta);
  edge_glow(cr, 0, 0, 140, kH, 0, 0, 140, 0, kMagenta);
  edge_glow(cr, kW - 140, 0, 140, kH, kW, 0, kW - 140, 0, kCyan);
  edge_glow(cr, 0, kH - 220, kW, 220, 0, kH, 0, kH - 220, kOrange);
  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_effect_picture: %s\n", cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
