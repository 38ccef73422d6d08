/*
 * Works out from the displays and settings which strips and panels to show, without touching a
 * window. make_plan asks plan_of about each display; plan_of picks the look, lets strips_of lay
 * out the lit edges and places the panel by the height of the top strip. Rectangles are in pixels,
 * and sums are made in 64 bits and then clamped so that odd display positions do not wrap.
 */
#include "rim/plan.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rim_paint/colour.hpp"
#include "rim_paint/hud_layout.hpp"

namespace rim {
namespace {

using rim_paint::Edge;
using rim_paint::Strip;

// Zero, negative and non-finite scales count as 1, since sizes are divided by the scale later.
double usable_scale(double scale) { return std::isfinite(scale) && scale > 0 ? scale : 1.0; }

std::uint32_t to_u32(double v) {
  // clamp would pass NaN on, and casting it to an integer is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(v, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
}

std::int32_t to_i32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

struct EdgeLight {
  bool on = false;
  std::uint32_t thickness = 0;  // pixels
  rim_paint::Rgb colour;
};

// Gives the thickness and colour of one side. With `separate` both percentages come from the side
// itself, otherwise from the look as a whole.
EdgeLight light_of(const Look& look, const Side& side, rim_paint::Rgb base, double shorter, double scale) {
  if (!side.on) return {};
  const double brightness = (look.separate ? side.brightness : look.brightness) / 100;
  double percent = look.separate ? side.thickness : look.thickness;
  percent = std::isfinite(percent) ? std::clamp(percent, 0.0, 100.0) : 40.0;
  const double t = percent / 100;
  // Thickness grows with the square of the percentage, which gives finer control at the thin end:
  // 40 on a 1080 pixel side gives 0.38 * 1080 * 0.16, rounded to 66. A side that is on gets at
  // least 3 points, even at 0 percent. The cap at half the shorter side keeps two opposite strips
  // from overlapping.
  const double pixels = std::min(std::round(std::max(0.38 * shorter * t * t, 3 * scale)), shorter * 0.5);
  return {true, to_u32(pixels), rim_paint::dimmed(base, brightness)};
}

Strip strip(std::int64_t x, std::int64_t y, std::uint32_t width, std::uint32_t height, const EdgeLight& light,
            Edge edge) {
  return {to_i32(x), to_i32(y), width, height, light.colour.red, light.colour.green, light.colour.blue, edge};
}

std::vector<Strip> strips_of(const display_record::Display& d, const Look& look, double scale) {
  const double shorter = std::min(d.width, d.height);
  const rim_paint::Rgb base = rim_paint::kelvin_to_rgb(look.kelvin);
  const EdgeLight top = light_of(look, look.top, base, shorter, scale);
  const EdgeLight right = light_of(look, look.right, base, shorter, scale);
  const EdgeLight bottom = light_of(look, look.bottom, base, shorter, scale);
  const EdgeLight left = light_of(look, look.left, base, shorter, scale);
  const std::uint64_t top_h = top.thickness, bottom_h = bottom.thickness;
  // Top and bottom own the corners, and the side strips fill the height between them: 1080 with 66
  // at both ends leaves 948. A side that is off has thickness 0, so the side strips then reach the
  // display's edge.
  const bool room_between = d.height > top_h + bottom_h;
  const auto middle = static_cast<std::uint32_t>(room_between ? d.height - top_h - bottom_h : 0);
  const std::int64_t x = d.x, y = d.y;
  std::vector<Strip> out;
  // The top strip has to be pushed first, because plan_of looks for it at the front.
  if (top.on && d.width != 0 && top.thickness != 0) out.push_back(strip(x, y, d.width, top.thickness, top, Edge::Top));
  if (bottom.on && d.width != 0 && bottom.thickness != 0)
    out.push_back(strip(x, y + d.height - bottom_h, d.width, bottom.thickness, bottom, Edge::Bottom));
  if (left.on && room_between && left.thickness != 0)
    out.push_back(strip(x, y + top_h, left.thickness, middle, left, Edge::Left));
  if (right.on && right.thickness != 0 && room_between)
    out.push_back(strip(x + d.width - right.thickness, y + top_h, right.thickness, middle, right, Edge::Right));
  return out;
}

// Centred at the top of the display: inside the top strip when that is taller
// than the panel, else a small margin below the edge; never below the bottom.
PixelRect panel_rect(const display_record::Display& d, double scale, std::uint32_t top_inset) {
  const rim_paint::HudLayout layout = rim_paint::HudLayout::make(scale);
  const std::uint32_t width = std::min(d.width, layout.width);
  const std::uint32_t height = std::min(d.height, layout.height);
  const std::uint32_t margin = to_u32(std::round(4 * scale));
  // A top strip of 66 and a panel 30 high give an offset of 18, which centres the panel in the
  // strip.
  std::uint32_t offset = top_inset > height ? (top_inset - height) / 2 : 0;
  // height is at most d.height, so the subtraction cannot wrap, and the panel stays on the display
  // even where the margin would push it off.
  offset = std::min(std::max(offset, margin), d.height - height);
  return {to_i32(std::int64_t{d.x} + (d.width - width) / 2), to_i32(std::int64_t{d.y} + offset), width, height};
}

std::optional<ScreenPlan> plan_of(const display_record::Display& d, const Settings& settings,
                                  const std::set<std::string>& keep) {
  const double scale = usable_scale(d.scale);
  const auto entry = settings.screens.find(d.id);
  const Screen* screen = entry == settings.screens.end() ? nullptr : &entry->second;
  // A screen's own look counts only when `same` is off and the screen has an entry.
  const Look& look = settings.same || !screen ? settings.shared : screen->look;
  ScreenPlan plan;
  plan.key = d.id;
  plan.frame = {d.x, d.y, d.width, d.height};
  plan.scale = scale;
  const bool lit = screen && screen->on;
  if (lit) plan.strips = strips_of(d, look, scale);
  // A screen in `keep` is dark but still gets its panel, so that it can be switched on again from
  // there.
  if (settings.hud && (lit || keep.contains(d.id))) {
    const bool has_top = !plan.strips.empty() && plan.strips.front().edge == Edge::Top;
    plan.hud = HudPlan{.rect = panel_rect(d, scale, has_top ? plan.strips.front().height : 0),
                       .scale = scale,
                       .kelvin = look.kelvin,
                       .brightness = look.brightness,
                       .thickness = look.thickness,
                       .on = lit};
  }
  if (plan.strips.empty() && !plan.hud) return std::nullopt;
  return plan;
}

// The height in points of the primary display, or of the first one if none is primary: 2160 pixels
// at scale 2 give 1080.
double main_height(const std::vector<display_record::Display>& displays) {
  if (displays.empty()) return 0.0;
  const auto primary = std::ranges::find_if(displays, &display_record::Display::primary);
  const display_record::Display& main = primary != displays.end() ? *primary : displays.front();
  return main.height / usable_scale(main.scale);
}

}  // namespace

Plan make_plan(const std::vector<display_record::Display>& displays, const Settings& settings,
               const std::set<std::string>& keep) {
  Plan plan;
  plan.main_height = main_height(displays);
  plan.capture = settings.capture;
  // A plan without screens makes the window side close all its strips and panels.
  if (!settings.on) return plan;
  for (const display_record::Display& d : displays)
    if (auto screen = plan_of(d, settings, keep)) plan.screens.push_back(std::move(*screen));
  return plan;
}

}  // namespace rim
