#pragma once
// The march world's fixed names: its forms, which "form" numbers, and its
// parameters with their base values, which "params" entries replace. The
// scene logic checks a march world's names against these and derives the
// parameter values the world starts from.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace core::march {

inline constexpr std::array<std::string_view, 21> kForms{
    "cube",    "gimbal",   "tesseract", "crystal", "tower",   "sponge", "helix",   "petals", "pins",  "fan",   "chain",
    "turbine", "monolith", "lattice",   "beacon",  "obelisk", "knot",   "reactor", "blades", "pylon", "orbit",
};

struct Param {
  std::string_view name;
  float base;
};

inline constexpr std::array<Param, 55> kParams{{
    {"gap", 0.11f},        {"round", 0.12f},       {"spin", 0.06f},       {"tilt", 0.5f},        {"expand", 0.0f},
    {"twist_every", 1.0f}, {"twist_ms", 100.0f},   {"twist_turns", 1.0f}, {"glow", 1.0f},        {"seam", 1.0f},
    {"smoke_scale", 1.6f}, {"smoke_speed", 0.25f}, {"rim", 0.4f},         {"outline", 1.0f},     {"body", 0.02f},
    {"steps", 96.0f},      {"yaw", 0.6f},          {"tumble", 0.0f},      {"smoke", 0.35f},      {"edge", 0.06f},
    {"playhead", 1.0f},    {"step_beats", 0.25f},  {"twist_flash", 1.0f}, {"face_shade", 0.45f}, {"grid", 4.0f},
    {"look", 0.0f},        {"vary", 0.3f},         {"heat", 0.6f},        {"seam_line", 1.0f},   {"seam_depth", 0.07f},
    {"seam_thin", 2.0f},   {"flash_ms", 60.0f},    {"halo", 0.5f},        {"halo_width", 0.13f}, {"wall", 0.2f},
    {"seam_break", 0.4f},  {"line_width", 0.012f}, {"hue", 0.0f},         {"rim_width", 0.8f},   {"play_width", 0.6f},
    {"play_face", 5.0f},   {"wall_fade", 0.0f},    {"wall_edge", 1.0f},   {"gap_air", 0.03f},    {"top_gap", 0.0f},
    {"gap_glow", 0.0f},    {"halo_core", 0.7f},    {"twist_air", 0.0f},   {"line_vary", 0.0f},   {"play_core", 0.0f},
    {"play_offset", 0.0f}, {"gap_cells", 0.0f},    {"cell_scale", 2.0f},  {"flash_all", 0.0f},   {"twist_gap", 0.0f},
}};

// The position of the parameter `name` in `kParams`, none for other names.
constexpr std::optional<std::size_t> param_number(std::string_view name) {
  for (std::size_t i = 0; i < kParams.size(); ++i)
    if (kParams[i].name == name) return i;
  return std::nullopt;
}

}  // namespace core::march
