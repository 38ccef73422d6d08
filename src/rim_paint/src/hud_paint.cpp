/*
 * Paints the panel back to front onto a float canvas and returns it as packed words. Each part
 * describes its shape as a signed distance and hands it to the canvas together with the rectangle
 * of pixels worth visiting. Positions come from the layout, while stroke widths and radii are
 * points multiplied by its scale. Whether the light is on changes the opacity of most parts, and
 * the colours of the toggle and its symbol.
 */
#include "rim_paint/hud_paint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "rim_paint/canvas.hpp"
#include "rim_paint/colour.hpp"
#include "rim_paint/shapes.hpp"

namespace rim_paint {
namespace {

using shapes::Point;

const Colour kBody = Colour::of_bytes(18, 20, 26);
const Colour kBlack{0, 0, 0};
const Colour kCoolHalf = Colour::of_bytes(210, 223, 255);
const Colour kWarmHalf = Colour::of_bytes(255, 167, 87);

Colour temperature(double kelvin) {
  const Rgb rgb = kelvin_to_rgb(kelvin);
  return Colour::of_bytes(rgb.red, rgb.green, rgb.blue);
}

double unit(double v) { return v > 0 ? std::min(v, 1.0) : 0.0; }  // NaN gives 0

// Where along its track a slider's knob sits, 0 … 1.
double fraction(std::uint8_t kind, const HudValues& values) {
  // Brightness 55 gives (55 - 10) / 90 = 0.5. Kelvin runs backwards, with 9000 at the left end and
  // 2700 at the right, so 6500 sits at about 0.4. Values out of range stop at the ends of the
  // track.
  switch (kind) {
    case kBrightness: return unit((values.brightness - 10) / 90);
    case kKelvin: return unit((9000 - values.kelvin) / 6300);
    default: return unit(values.thickness / 100);
  }
}

// Keeps references to the layout and the values, so both must outlive it. One painter makes one
// picture: a second `paint` would blend over the first.
class Painter {
 public:
  Painter(const HudLayout& layout, const HudValues& values, std::uint8_t highlight)
      : layout_(layout), values_(values), highlight_(highlight), s_(layout.scale),
        icon_alpha_(values.on ? 0.92 : 0.5), canvas_(layout.width, layout.height) {}

  // Every step blends over what is already there, so the body has to come first and each knob
  // after its track.
  std::vector<std::uint32_t> paint() {
    body();
    button();
    power_symbol();
    for (const HudRow& row : layout_.rows) slider(row);
    close_button();
    return canvas_.bgra();
  }

 private:
  void body() {
    const Rect all{0, 0, double(layout_.width), double(layout_.height)};
    const auto panel = [&](double x, double y) { return shapes::rounded_rect({x, y}, all, 8 * s_); };
    canvas_.draw(all, 0.82, panel, kBody);
    canvas_.draw(all, 0.16, [&](double x, double y) { return shapes::outline(panel(x, y)); }, kWhite);
  }

  void button() {
    const Rect& toggle = layout_.toggle;
    const Point c = shapes::centre(toggle);
    const auto disc = [&](double x, double y) { return shapes::disc({x, y}, c, toggle.w / 2); };
    // When lit, the button shows the light's own colour and ignores the highlight. When off,
    // hovering doubles the white's opacity.
    if (values_.on)
      canvas_.draw(toggle, 0.96, disc, temperature(values_.kelvin));
    else
      canvas_.draw(toggle, highlight_ == kToggle ? 0.16 : 0.08, disc, kWhite);
  }

  // An arc open at the top and a bar down into its opening.
  void power_symbol() {
    const Rect& toggle = layout_.toggle;
    const Point c = shapes::centre(toggle);
    const double alpha = values_.on ? 1.0 : 0.78;
    const Colour colour = values_.on ? kBody : kWhite;
    const double half_width = 0.8 * s_, radius = 5.2 * s_, gap = 0.6;
    const Point arc_centre{c.x, c.y + 0.6 * s_};
    const Point left_end{arc_centre.x - radius * std::sin(gap), arc_centre.y - radius * std::cos(gap)};
    const Point right_end{arc_centre.x + radius * std::sin(gap), left_end.y};
    canvas_.draw(toggle, alpha, [&](double x, double y) {
      const double dx = x - arc_centre.x, dy = y - arc_centre.y;
      // The angle is measured from straight up, so the ring is left open for 0.6 radians to either
      // side of the top. Within that opening the distance is taken to the nearer end point, which
      // rounds off the arc's ends.
      if (std::abs(std::atan2(dx, -dy)) > gap) return std::abs(shapes::length(dx, dy) - radius) - half_width;
      return std::min(shapes::disc({x, y}, left_end, 0), shapes::disc({x, y}, right_end, 0)) - half_width;
    }, colour);
    canvas_.draw(toggle, alpha, [&](double x, double y) {
      return shapes::stroke({x, y}, {c.x, c.y - 6.2 * s_}, {c.x, c.y - 0.6 * s_}, half_width);
    }, colour);
  }

  void slider(const HudRow& row) {
    if (highlight_ == row.kind) {
      // The band is inset from the row: at scale 1 the first row's, 100 by 30, becomes 96 by 24
      // starting at (29, 3).
      const Rect band{row.hit.x + 2 * s_, 3 * s_, row.hit.w - 4 * s_, layout_.height - 6 * s_};
      canvas_.fill(band, band, s_);
    }
    icon(row);
    const Rect& track = row.track;
    const double end = track.x + fraction(row.kind, values_) * track.w;
    const auto pill = [&](double x, double y) { return shapes::pill({x, y}, track); };
    if (row.kind == kKelvin) {
      canvas_.draw(track, values_.on ? 0.95 : 0.5, pill, [&](double x, double) {
        // The inverse of the kelvin case in `fraction`, so the track's colour at the knob's centre
        // is the chosen temperature. Change the two together. The clamp covers samples just
        // outside the track, which `draw` also visits.
        return temperature(9000 - 6300 * std::clamp((x - track.x) / track.w, 0.0, 1.0));
      });
    } else {
      canvas_.draw(track, 0.18, pill, kWhite);
      // The larger of two distances is the intersection of the shapes: the pill cut off by a
      // vertical line at `end`.
      canvas_.draw(track, 0.9 * icon_alpha_, [&](double x, double y) { return std::max(pill(x, y), x - end); },
                   kWhite);
    }
    knob({end, track.y + track.h / 2});
  }

  void icon(const HudRow& row) {
    const Rect& box = row.icon;
    const Point c = shapes::centre(box);
    switch (row.kind) {
      case kBrightness: {
        canvas_.draw(box, icon_alpha_, [&](double x, double y) { return shapes::disc({x, y}, c, 2.6 * s_); }, kWhite);
        // Eight rays 45 degrees apart, starting upwards and going clockwise, as y points down.
        for (int i = 0; i < 8; ++i) {
          const double angle = i * std::numbers::pi / 4;
          const double dx = std::sin(angle), dy = -std::cos(angle);
          const Point inner{c.x + 4.6 * s_ * dx, c.y + 4.6 * s_ * dy};
          const Point outer{c.x + 6.4 * s_ * dx, c.y + 6.4 * s_ * dy};
          canvas_.draw(box, icon_alpha_, [&](double x, double y) { return shapes::stroke({x, y}, inner, outer, 0.65 * s_); },
                       kWhite);
        }
        break;
      }
      case kKelvin:
        canvas_.draw(box, icon_alpha_, [&](double x, double y) { return shapes::disc({x, y}, c, 6 * s_); },
                     [&](double x, double) { return x < c.x ? kCoolHalf : kWarmHalf; });
        break;
      default:
        canvas_.draw(box, icon_alpha_, [&](double x, double y) {
          const double outer = shapes::rounded_box({x, y}, c, 6.5 * s_, 5 * s_, 2 * s_);
          const double inner = shapes::rounded_box({x, y}, c, 4.1 * s_, 2.6 * s_, 0.8 * s_);
          // Subtracts the inner box from the outer one. The half sizes differ by 2.4 points both
          // ways, so the frame is equally thick on all sides.
          return std::max(outer, -inner);
        }, kWhite);
    }
  }

  void knob(Point at) {
    const Rect square{at.x - 7 * s_, at.y - 7 * s_, 14 * s_, 14 * s_};
    // The dark disc is 1.2 points larger in radius than the white one over it, which leaves a
    // shadowed rim. The square's half side of 7 points holds both.
    canvas_.draw(square, 0.35, [&](double x, double y) { return shapes::disc({x, y}, at, 6.6 * s_); }, kBlack);
    canvas_.draw(square, values_.on ? 1.0 : 0.7, [&](double x, double y) { return shapes::disc({x, y}, at, 5.4 * s_); },
                 kWhite);
  }

  void close_button() {
    const Rect& box = layout_.close;
    if (highlight_ == kClose) canvas_.fill(box, box, s_);
    const Point c = shapes::centre(box);
    const double d = 3.8 * s_;
    // The two strokes are blended one after the other, so their crossing is denser: 0.8, then 0.8
    // of the remaining 0.2, makes 0.96.
    for (const auto& [from, to] : {std::pair{Point{c.x - d, c.y - d}, Point{c.x + d, c.y + d}},
                                   std::pair{Point{c.x - d, c.y + d}, Point{c.x + d, c.y - d}}})
      canvas_.draw(box, 0.8, [&](double x, double y) { return shapes::stroke({x, y}, from, to, 0.75 * s_); }, kWhite);
  }

  const HudLayout& layout_;
  const HudValues& values_;
  std::uint8_t highlight_;
  double s_;
  double icon_alpha_;
  Canvas canvas_;
};

}  // namespace

std::vector<std::uint32_t> render_hud(const HudLayout& layout, const HudValues& values, std::uint8_t highlight) {
  return Painter(layout, values, highlight).paint();
}

}  // namespace rim_paint
