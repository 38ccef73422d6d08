#pragma once
// Low-level input steps for the input thread, and why an input operation
// was refused.
#include <cstdint>
#include <string_view>
#include <variant>

#include <fmt/format.h>

namespace help_input {

// Move the pointer to this absolute desktop pixel.
struct Move {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Move&, const Move&) = default;
};

// Press or release the left (right = false) or right button.
struct Button {
  bool right = false;
  bool down = false;
  friend bool operator==(const Button&, const Button&) = default;
};

// Turn the wheel by this many notches: never 0, within -10..10.
struct Wheel {
  std::int32_t dy = 0;
  friend bool operator==(const Wheel&, const Wheel&) = default;
};

// Press or release a key by its Windows virtual-key code; `extended` marks
// the extended keys of that numbering.
struct Key {
  bool extended = false;
  bool down = false;
  std::uint16_t vk = 0;
  friend bool operator==(const Key&, const Key&) = default;
};

using Op = std::variant<Move, Button, Wheel, Key>;

enum class Reject {
  Shape,       // a required key is missing or of the wrong type, or "t" is unknown
  Blocked,     // a key or modifier the safety policy forbids
  NotAllowed,  // a key or button outside the supported set
};

// The variant's name, which is also its printed form.
std::string_view name_of(Reject reject);

}  // namespace help_input

template <>
struct fmt::formatter<help_input::Reject> : fmt::formatter<std::string_view> {
  auto format(help_input::Reject reject, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(help_input::name_of(reject), ctx);
  }
};
