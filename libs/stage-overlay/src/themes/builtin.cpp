// The built-in themes, in the order the theme list shows them.
#include <algorithm>
#include <array>
#include <vector>

#include "stage_overlay/themes.hpp"

namespace stage_overlay::themes {
namespace {

// Each cast keeps the low eight bits of its shift, so 0xFF5C8E becomes 255, 92, 142 and anything
// above 24 bits is dropped.
constexpr Rgb c(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

// Themes keep views of these font names, not copies, so they must be literals or other text that
// lasts as long as the program.
constexpr std::string_view kZq = "ZQ Pro";
constexpr std::string_view kBebas = "Bebas Neue";

// Filled by position in the table rows. The four flags are all bools, so swapping two in a row
// still compiles; {kZq, kBebas, R, n, y, n, n} sets flat alone.
struct Looks {  // which fonts, shape and flags
  std::string_view name_font, number_font;
  Shape shape;
  bool gloss, flat, bare, team_ink;
};
// Nine floats filled by position, so the order here is what gives a row its meaning. Glass reads
// as panel 0.5, fill 0.86, no edge alpha or width, round 1, shadow 0.7, no glow or outline, frost
// 1.
struct Strengths {
  float panel_alpha, fill_alpha, edge_alpha, edge_w, round, shadow, glow, outline, frost;
};
// Eight 0xRRGGBB values, also by position; make splits each into channels through c.
struct Colours {
  std::uint32_t left, right, accent, ink, bar_ink, panel_top, panel_bottom, edge;
};
// A row names only the fields it changes and keeps the rest. Rave sets four and keeps the black
// outline colour; plain-dark changes only the outline colour. Changing a default here therefore
// changes every theme that does not name that field.
struct Extras {  // the colours most themes share
  std::uint32_t outline_color = 0x000000, plate = 0x000000, count = 0xFBBF24, gifter = 0xA855F7,
                photo_bg = 0x0E0F18;
};

// Joins the four groups of a row into one Theme. Designated initialisers must follow the order in
// which Theme declares its fields, so reordering that struct means reordering this list. The id is
// an owned string, because a tinted copy appends its colour to it, while name and the fonts stay
// views of the literals in the table.
Theme make(std::string_view id, std::string_view name, Looks l, Strengths s, Colours k, Extras e = {}) {
  return Theme{.id = std::string(id), .name = name,
               .left = c(k.left), .right = c(k.right), .accent = c(k.accent), .ink = c(k.ink),
               .bar_ink = c(k.bar_ink), .panel_top = c(k.panel_top), .panel_bottom = c(k.panel_bottom),
               .panel_alpha = s.panel_alpha, .fill_alpha = s.fill_alpha, .edge = c(k.edge),
               .edge_alpha = s.edge_alpha, .edge_w = s.edge_w, .shape = l.shape, .round = s.round,
               .shadow = s.shadow, .glow = s.glow, .gloss = l.gloss, .flat = l.flat, .outline = s.outline,
               .outline_color = c(e.outline_color), .name_font = l.name_font, .number_font = l.number_font,
               .frost = s.frost, .bare = l.bare, .team_ink = l.team_ink, .plate = c(e.plate), .count = c(e.count),
               .gifter = c(e.gifter), .photo_bg = c(e.photo_bg)};
}

// One-letter names keep a table row short enough to compare with its neighbours by eye.
constexpr auto R = Shape::Round;
constexpr auto S = Shape::Slant;
constexpr auto C = Shape::Chamfer;
// These fill the gloss, flat, bare and team_ink slots in that order, so y, n, n, n in the gold row
// turns on gloss alone. A local variable called y or n inside this namespace would hide them.
constexpr bool y = true, n = false;

// Built once and never destroyed: renders may run while the process exits.
const std::vector<Theme>& builtins() {
  // A function-local static is initialised once even when several threads arrive first together.
  // Nothing changes the vector afterwards, so pointers and references to its themes stay valid for
  // the whole run. Row order is also the order theme_list reports.
  static const auto* table = new std::vector<Theme>{
      make("glass", "Glass", {kZq, kBebas, R, n, n, n, n}, {0.5f, 0.86f, 0, 0, 1, 0.7f, 0, 0, 1},
           {0xFF5C8E, 0x409CFF, 0xFFE08C, 0xFFFFFF, 0xFFFFFF, 0x3A3E54, 0x141622, 0xFFFFFF}),
      make("rave", "Rave", {kZq, kBebas, R, n, y, n, n}, {0.85f, 1, 0.8f, 0.025f, 1, 0.4f, 0.5f, 0, 0},
           {0xFF2BD6, 0x00F0FF, 0xCCFF00, 0xFFFFFF, 0xFFFFFF, 0x1C0B33, 0x1C0B33, 0x00F0FF},
           {.plate = 0x1C0B33, .count = 0xCCFF00, .gifter = 0xFF2BD6, .photo_bg = 0x0A0014}),
      make("classic", "Classic", {kZq, kBebas, R, y, n, n, n}, {0.9f, 1, 0.14f, 0.02f, 1, 1, 0, 0, 0.4f},
           {0xFF2D6F, 0x2F7BFF, 0xFFD666, 0xFFFFFF, 0xFFFFFF, 0x222434, 0x0C0D16, 0xFFFFFF}),
      make("neon", "Neon", {kZq, kBebas, R, n, n, n, n}, {0.85f, 1, 0.95f, 0.03f, 1, 0.3f, 0.9f, 0, 0},
           {0xFF28C8, 0x00E6FF, 0xB4FF3C, 0xFFFFFF, 0xFFFFFF, 0x100028, 0x040010, 0x00E6FF}),
      make("esports", "Esports", {kBebas, kBebas, S, n, n, n, n}, {0.95f, 1, 0.9f, 0.03f, 0, 0.8f, 0, 0, 0},
           {0xFF4628, 0x1EA0FF, 0xFFC800, 0xFFFFFF, 0xFFFFFF, 0x181A20, 0x0A0B0E, 0xFFC800}),
      make("minimal", "Minimal", {kZq, kZq, R, n, y, n, n}, {0.55f, 0.9f, 0, 0, 0.35f, 0, 0, 0, 0.5f},
           {0xEC5858, 0x4684EC, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0xFFFFFF}),
      make("arcade", "Retro arcade", {kBebas, kBebas, R, n, y, n, n}, {0.95f, 1, 1, 0.05f, 0, 0, 0, 0.09f, 0},
           {0xFF0080, 0x00C8FF, 0xFFE600, 0xFFFFFF, 0xFFFFFF, 0x300060, 0x160036, 0xFFE600}),
      make("gold", "Luxury gold", {kZq, kBebas, R, y, n, n, n}, {0.95f, 1, 1, 0.03f, 0.5f, 1, 0, 0, 0},
           {0xAA1C3A, 0x162C64, 0xF0C86E, 0xF5DEA0, 0xFFF2CD, 0x1E1810, 0x080604, 0xD4AF5A}),
      make("comic", "Comic", {kBebas, kBebas, R, n, y, n, n}, {1, 1, 1, 0.06f, 0.6f, 0, 0, 0.07f, 0},
           {0xFF3C3C, 0x2878FF, 0xFFDC00, 0x141414, 0xFFFFFF, 0xFFFFFF, 0xFFF8DC, 0x000000}),
      make("cyber", "Cyber", {kZq, kBebas, C, n, n, n, n}, {0.9f, 1, 0.9f, 0.025f, 0, 0.3f, 0.5f, 0, 0},
           {0xFF005A, 0x00FFAA, 0xFFF000, 0xD2FFF0, 0xFFFFFF, 0x000E12, 0x000408, 0x00FFAA}),
      make("light", "Clean light", {kZq, kZq, R, n, y, n, n}, {0.96f, 1, 0.08f, 0.015f, 1, 0.5f, 0, 0, 0.6f},
           {0xFF4D6D, 0x3377FF, 0xFFAA00, 0x14161E, 0xFFFFFF, 0xFFFFFF, 0xEEF0F6, 0x000000}),
      make("sport", "Bold sport", {kBebas, kBebas, S, n, y, n, n}, {0.97f, 1, 1, 0.04f, 0, 0.6f, 0, 0.06f, 0},
           {0xE6141E, 0x0A3CC8, 0xFFD200, 0xFFFFFF, 0xFFFFFF, 0x0E0E0E, 0x000000, 0xFFFFFF}),
      make("plain", "Plain", {kZq, kZq, R, n, y, y, n}, {0, 1, 0, 0, 1, 0, 0, 0.06f, 0},
           {0xFF2D6F, 0x2F7BFF, 0xFFD666, 0xFFFFFF, 0xFFFFFF, 0x222434, 0x0C0D16, 0xFFFFFF}),
      make("plain-bold", "Plain bold", {kZq, kBebas, R, n, y, y, n}, {0, 1, 0, 0, 1, 0, 0, 0.1f, 0},
           {0xFF2D6F, 0x2F7BFF, 0xFFD666, 0xFFFFFF, 0xFFFFFF, 0x222434, 0x0C0D16, 0xFFFFFF}),
      make("plain-team", "Plain team colors", {kZq, kBebas, R, n, y, y, y}, {0, 1, 0, 0, 1, 0, 0, 0.06f, 0},
           {0xFF3C78, 0x2896FF, 0xFFD666, 0xFFFFFF, 0xFFFFFF, 0x222434, 0x0C0D16, 0xFFFFFF}),
      make("plain-dark", "Plain dark", {kZq, kZq, R, n, y, y, n}, {0, 1, 0, 0, 1, 0, 0, 0.06f, 0},
           {0xFF2D6F, 0x2F7BFF, 0x965A00, 0x101218, 0x101218, 0x222434, 0x0C0D16, 0xFFFFFF},
           {.outline_color = 0xFFFFFF}),
      make("plain-slim", "Plain slim", {kZq, kZq, R, n, y, y, n}, {0, 1, 0, 0, 1, 0, 0, 0.03f, 0},
           {0xEC5858, 0x4684EC, 0xFFD666, 0xFFFFFF, 0xFFFFFF, 0x222434, 0x0C0D16, 0xFFFFFF}),
  };
  return *table;
}

}  // namespace

// The span points into a list that is built on the first call and never freed, so callers may keep
// it. Tinted copies are not in it, since it is filled from the built-in table alone.
std::span<const ThemeName> theme_list() {
  static const auto* names = [] {
    auto* list = new std::vector<ThemeName>;
    for (const Theme& t : builtins()) list->push_back({t.id, t.name});
    return list;
  }();
  return *names;
}

// A linear search for an exact, case-sensitive id: "glass" is found, "Glass" gives null. The id of
// a tinted copy, such as "glass#ff0000", gives null as well, because only the built-in rows are
// searched.
const Theme* theme_by_id(std::string_view id) {
  const auto& table = builtins();
  // The projection compares ids only. Should two rows share an id, the earlier one wins.
  auto it = std::ranges::find(table, id, &Theme::id);
  return it == table.end() ? nullptr : &*it;
}

}  // namespace stage_overlay::themes
