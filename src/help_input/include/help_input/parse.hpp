#pragma once
// Checks one remote input operation against its grammar and the safety
// policy, and turns an accepted one into input steps. Pure.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "help_input/op.hpp"
#include "json/value.hpp"

namespace help_input {

// The shared screen in desktop pixels.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct Mods {
  bool ctrl = false;
  bool shift = false;
};

struct VirtualKey {
  std::uint16_t vk = 0;
  bool extended = false;
};

struct Pixel {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

std::expected<std::vector<Op>, Reject> parse(const json::Value& operation, const Rect& screen);

// The "mods" value (null when absent) as flags; none when it is not an array
// of the texts "shift" and "ctrl".
std::optional<Mods> mods(const json::Value* value);
// The key table: none for a code it does not list.
std::optional<VirtualKey> key_of(std::string_view code);
// Codes the policy never lets through: modifiers, locks, function and media keys.
bool blocked(std::string_view code);
// A finite number clamped to 0..1; none for anything else.
std::optional<double> fraction(const json::Value* value);
// The pixel at fractions `x`, `y` of the rectangle: 0 the first, 1 the last.
Pixel point(const Rect& screen, double x, double y);

}  // namespace help_input
