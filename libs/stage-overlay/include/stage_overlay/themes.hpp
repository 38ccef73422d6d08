#pragma once
// The overlay's looks: seventeen built-in themes, tinted copies of them, and
// the layout keys ("theme", "tint" in `OverlayLayout::extra`) that choose one.
// Every painter reads its colours and panel strengths from the theme the
// drawing surface carries.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "json/value.hpp"
#include "stage_overlay/documents.hpp"
#include "stage_overlay/validate.hpp"

namespace stage_overlay::themes {

// A colour as three bytes, the same as the element painters read.
using Rgb = validate::Rgb;

enum class Shape : std::uint8_t { Round, Slant, Chamfer };

struct Theme {
  std::string id;
  std::string_view name;
  Rgb left, right, accent, ink, bar_ink, panel_top, panel_bottom;
  float panel_alpha = 0, fill_alpha = 0;
  Rgb edge;
  float edge_alpha = 0, edge_w = 0;
  Shape shape = Shape::Round;
  float round = 0, shadow = 0, glow = 0;
  bool gloss = false, flat = false;
  float outline = 0;
  Rgb outline_color;
  std::string_view name_font, number_font;
  float frost = 0;
  bool bare = false, team_ink = false;
  Rgb plate, count, gifter, photo_bg;
};

struct ThemeName {
  std::string_view id;
  std::string_view name;
};

// The (id, name) pairs of the built-in themes in their fixed order; the first,
// "glass", is the default.
std::span<const ThemeName> theme_list();
// The built-in theme with exactly this id.
const Theme* theme_by_id(std::string_view id);
// "#" and three pairs of hexadecimal digits, either case; nothing otherwise.
std::optional<Rgb> parse_hex(std::string_view text);
// Each channel moved `f` of the way from `from` towards `to`, rounded half
// away from zero and kept within 0..255.
Rgb toward(Rgb from, Rgb to, double f);
// The "#" plus six lower-case digits form of a colour.
std::string hex(Rgb colour);

// The copy of `base` tinted towards `tint`, made once and kept for the whole
// run. The process keeps at most 64 tinted themes; once full, a new tint gives
// `base` itself. Safe on any thread.
const Theme& tinted(const Theme& base, Rgb tint);

// The theme a layout renders with: its "theme" key when that names a built-in
// theme, else "glass"; tinted by its "tint" key when that is a valid colour.
const Theme& theme_of(const model::OverlayLayout& layout);

// The theme's JSON object for the front end (tinted when `tint` is a valid
// colour); nothing for an unknown id.
std::optional<json::Value> theme_style(std::string_view id, std::optional<std::string_view> tint);

// Restyles the layout's elements to the theme and records its id under
// "theme"; false, with the layout untouched, for an unknown id.
bool apply_theme(model::OverlayLayout& layout, std::string_view id);

}  // namespace stage_overlay::themes
