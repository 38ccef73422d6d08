// Choosing a layout's theme, the theme's JSON for the front end, and
// restyling a layout's elements to a theme.
#include "stage_overlay/themes.hpp"

namespace stage_overlay::themes {
namespace {

using model::Kind;

json::Value colour_value(Rgb c) { return json::Array{json::Value(c.r), json::Value(c.g), json::Value(c.b)}; }
// The 32-bit value widened to 64 bits and written as such (0.7f as 0.699999988079071).
json::Value number(float f) { return json::Value(static_cast<double>(f)); }

// Round leaves the switch and shares the final return, so a value outside the enum also reads as
// "round".
std::string_view shape_name(Shape shape) {
  switch (shape) {
    case Shape::Slant: return "slant";
    case Shape::Chamfer: return "chamfer";
    case Shape::Round: break;
  }
  return "round";
}

// Dereferenced without a check, so the built-in table must keep a row with the id "glass".
const Theme& glass() { return *theme_by_id("glass"); }

// Null both for a missing key and for a value that is not text, so a numeric "theme" counts as
// unset.
const json::String* text_at(const model::Map& map, std::string_view key) {
  const json::Value* value = map.find(key);
  return value ? value->if_string() : nullptr;
}

// Which of the theme's fonts and text colours an element kind takes, and
// whether it carries the team colours; nothing for kinds a theme leaves alone.
struct KindStyle {
  // Pointers to members: style_of picks which field to read, and apply_theme reads it from
  // whichever theme is being applied.
  std::string_view Theme::*font;
  Rgb Theme::*colour;
  bool team_colours;
};

std::optional<KindStyle> style_of(Kind kind) {
  switch (kind.id()) {
    case Kind::Score: return KindStyle{&Theme::number_font, &Theme::bar_ink, true};
    case Kind::Timer: return KindStyle{&Theme::number_font, &Theme::ink, false};
    case Kind::Gifts:
    case Kind::Mvps:
    case Kind::BigGift: return KindStyle{&Theme::name_font, &Theme::ink, true};
    case Kind::Ticker: return KindStyle{&Theme::name_font, &Theme::ink, false};
    default: return std::nullopt;
  }
}

}  // namespace

// An absent or unknown theme id falls back to glass, and a tint that does not parse is ignored.
// The reference stays valid for the run, since it points into the built-in table or the list of
// tinted copies, neither of which is destroyed.
const Theme& theme_of(const model::OverlayLayout& layout) {
  const Theme* theme = nullptr;
  if (const json::String* id = text_at(layout.extra, "theme")) theme = theme_by_id(*id);
  if (!theme) theme = &glass();
  if (const json::String* tint = text_at(layout.extra, "tint"))
    if (auto colour = parse_hex(*tint)) return tinted(*theme, *colour);
  return *theme;
}

// Unlike theme_of, an unknown id gives nothing here instead of glass. With a valid tint the "id"
// written out is normally that of the tinted copy, such as "glass#ff0000"; once the list of copies
// is full, tinted hands back the base theme and its plain id.
std::optional<json::Value> theme_style(std::string_view id, std::optional<std::string_view> tint) {
  const Theme* theme = theme_by_id(id);
  if (!theme) return std::nullopt;
  if (tint)
    if (auto colour = parse_hex(*tint)) theme = &tinted(*theme, *colour);
  const Theme& t = *theme;
  json::Object o;
  o.set("id", t.id);
  o.set("name", t.name);
  o.set("left", colour_value(t.left));
  o.set("right", colour_value(t.right));
  o.set("accent", colour_value(t.accent));
  o.set("ink", colour_value(t.ink));
  o.set("barInk", colour_value(t.bar_ink));
  o.set("panelTop", colour_value(t.panel_top));
  o.set("panelBottom", colour_value(t.panel_bottom));
  o.set("panelAlpha", number(t.panel_alpha));
  o.set("fillAlpha", number(t.fill_alpha));
  o.set("edge", colour_value(t.edge));
  o.set("edgeAlpha", number(t.edge_alpha));
  o.set("edgeW", number(t.edge_w));
  o.set("shape", shape_name(t.shape));
  o.set("round", number(t.round));
  o.set("shadow", number(t.shadow));
  o.set("glow", number(t.glow));
  o.set("gloss", t.gloss);
  o.set("flat", t.flat);
  o.set("outline", number(t.outline));
  o.set("outlineColor", colour_value(t.outline_color));
  o.set("nameFont", t.name_font);
  o.set("numberFont", t.number_font);
  o.set("frost", number(t.frost));
  o.set("bare", t.bare);
  o.set("teamInk", t.team_ink);
  o.set("plate", colour_value(t.plate));
  o.set("count", colour_value(t.count));
  o.set("gifter", colour_value(t.gifter));
  o.set("photoBg", colour_value(t.photo_bg));
  return json::Value(std::move(o));
}

// An unknown id returns false before anything is changed. The colours written are those of the
// untinted theme; a "tint" already in the layout is neither read nor removed.
bool apply_theme(model::OverlayLayout& layout, std::string_view id) {
  const Theme* theme = theme_by_id(id);
  if (!theme) return false;
  layout.extra.set("theme", theme->id);
  for (model::Element& element : layout.elements) {
    auto style = style_of(element.kind);
    if (!style) continue;
    element.font = std::string(theme->*style->font);
    element.color = hex(theme->*style->colour);
    // Score, gifts, MVP and big-gift elements carry both team colours, overwriting any they had.
    if (style->team_colours) {
      element.opts.set("leftColor", hex(theme->left));
      element.opts.set("rightColor", hex(theme->right));
    }
    // Must come after the general colour above, which it replaces. Under plain-team an MVP element
    // with side "right" gets #2896ff instead of the white ink; a missing side or any other text
    // takes the left colour.
    if (theme->team_ink && element.kind.id() == Kind::Mvps) {
      const json::String* side = text_at(element.opts, "side");
      element.color = hex(side && *side == "right" ? theme->right : theme->left);
    }
  }
  return true;
}

}  // namespace stage_overlay::themes
