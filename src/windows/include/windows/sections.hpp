#pragma once
// The sections of the front end that can be popped out into windows of
// their own, and the window labels built from them.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace windows {

struct Section {
  std::string_view name;
  std::string_view title;
  int width, height;          // initial content size, logical points
  int min_width, min_height;  // smallest content size, logical points
};

// In the order `close_popouts` visits them.
inline constexpr std::array<Section, 11> kSections = {{
    {"library", "Library", 760, 680, 420, 320},
    {"create", "Create", 420, 720, 340, 360},
    {"chat", "Live chat", 360, 720, 280, 320},
    {"setup", "Camera setup", 960, 720, 520, 400},
    {"player", "Player", 640, 120, 420, 88},
    {"monitor", "Monitor", 520, 760, 380, 400},
    {"events", "Live events", 860, 760, 420, 400},
    {"soundfx", "Sound FX", 900, 680, 420, 360},
    {"powers", "Powers", 900, 680, 420, 360},
    {"deck", "Stream Deck", 960, 640, 560, 420},
    {"sound", "Sound", 520, 720, 380, 400},
}};

// Exact, case-sensitive match.
const Section* find_section(std::string_view name);
inline bool is_section(std::string_view name) { return find_section(name) != nullptr; }

inline constexpr std::string_view kPopoutPrefix = "pop-";
std::string popout_label(std::string_view section);
// The section of a pop-out window's label; none for any other window.
std::optional<std::string_view> popout_section(std::string_view label);

}  // namespace windows
