// Colour texts and tinted copies of the built-in themes.
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "stage_overlay/themes.hpp"

namespace stage_overlay::themes {
namespace {

constexpr std::size_t kMaxTinted = 64;

constexpr Rgb kWhite{255, 255, 255};

// The first step from the tint towards white, in twentieths, that is light
// enough to read as an accent.
Rgb accent_for(Rgb tint) {
  for (int step = 0; step < 20; ++step) {
    Rgb candidate = toward(tint, kWhite, step * 0.05);
    double luma = (0.2126 * candidate.r + 0.7152 * candidate.g + 0.0722 * candidate.b) / 255.0;
    if (luma >= 0.55) return candidate;
  }
  return kWhite;
}

Theme make_tinted(const Theme& base, Rgb tint) {
  Theme t = base;
  t.id = base.id + hex(tint);
  t.accent = accent_for(tint);
  t.ink = toward(base.ink, t.accent, 0.10);
  t.panel_bottom = toward(base.panel_bottom, tint, 0.18);
  t.panel_top = toward(base.panel_top, tint, 0.30);
  t.edge = toward(t.accent, kWhite, 0.50);
  return t;
}

struct TintedList {
  struct Entry {
    std::string base_id;
    Rgb tint;
    std::unique_ptr<const Theme> theme;  // its own allocation, so references stay valid
  };
  std::mutex lock;
  std::vector<Entry> entries;
};

// Never destroyed: a returned theme stays valid for the whole run.
TintedList& tinted_list() {
  static auto* list = new TintedList;
  return *list;
}

}  // namespace

Rgb toward(Rgb from, Rgb to, double f) {
  // std::round takes halves away from zero.
  auto mix = [f](std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::clamp(std::round(a + (b - a) * f), 0.0, 255.0));
  };
  return {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)};
}

std::optional<Rgb> parse_hex(std::string_view text) { return validate::parse_color(text); }

std::string hex(Rgb colour) { return fmt::format("#{:02x}{:02x}{:02x}", colour.r, colour.g, colour.b); }

const Theme& tinted(const Theme& base, Rgb tint) {
  TintedList& list = tinted_list();
  std::lock_guard guard(list.lock);
  for (const auto& entry : list.entries)
    if (entry.base_id == base.id && entry.tint == tint) return *entry.theme;
  if (list.entries.size() >= kMaxTinted) return base;
  list.entries.push_back({base.id, tint, std::make_unique<const Theme>(make_tinted(base, tint))});
  return *list.entries.back().theme;
}

}  // namespace stage_overlay::themes
