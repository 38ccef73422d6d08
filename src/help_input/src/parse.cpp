#include "help_input/parse.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace help_input {
namespace {

constexpr std::uint16_t kCtrl = 0x11;
constexpr std::uint16_t kShift = 0x10;
constexpr std::int64_t kMaxNotches = 10;

const json::String* text_of(const json::Object& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value ? value->if_string() : nullptr;
}

const bool* bool_of(const json::Object& object, std::string_view key) {
  const json::Value* value = object.find(key);
  return value ? value->if_bool() : nullptr;
}

// With ctrl held only copy, paste, cut, undo, save and select-all pass.
bool ctrl_allowed(std::string_view code) {
  constexpr std::array<std::string_view, 6> kAllowed = {"KeyA", "KeyC", "KeyS", "KeyV", "KeyX", "KeyZ"};
  return std::ranges::find(kAllowed, code) != kAllowed.end();
}

std::expected<std::vector<Op>, Reject> parse_key(const json::Object& operation) {
  const json::String* code = text_of(operation, "code");
  const bool* down = bool_of(operation, "down");
  if (!code || !down) return std::unexpected(Reject::Shape);
  if (blocked(*code)) return std::unexpected(Reject::Blocked);
  const auto held = mods(operation.find("mods"));
  if (!held) return std::unexpected(Reject::Blocked);
  const auto key = key_of(*code);
  if (!key) return std::unexpected(Reject::NotAllowed);
  if (held->ctrl && !ctrl_allowed(*code)) return std::unexpected(Reject::Blocked);

  // Modifiers go around the key whether it is pressed or released.
  std::vector<Op> steps;
  auto modifiers = [&](bool modifier_down) {
    if (held->ctrl) steps.push_back(Key{false, modifier_down, kCtrl});
    if (held->shift) steps.push_back(Key{false, modifier_down, kShift});
  };
  modifiers(true);
  steps.push_back(Key{key->extended, *down, key->vk});
  modifiers(false);
  return steps;
}

// "dy" as a whole number of notches; none for anything else.
std::optional<std::int64_t> notches(const json::Value* value) {
  if (!value) return std::nullopt;
  if (const auto* i = value->if_signed()) return *i;
  if (const auto* u = value->if_unsigned()) {
    if (*u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(*u);
  }
  return std::nullopt;
}

std::expected<std::vector<Op>, Reject> parse_pointer(const json::Object& operation, bool is_mouse,
                                                     const Rect& screen) {
  const auto x = fraction(operation.find("x"));
  if (!x) return std::unexpected(Reject::Shape);
  const auto y = fraction(operation.find("y"));
  if (!y) return std::unexpected(Reject::Shape);
  const Pixel at = point(screen, *x, *y);
  std::vector<Op> steps{Move{at.x, at.y}};

  if (is_mouse) {
    const json::Value* button = operation.find("b");
    if (!button) return steps;
    const json::String* name = button->if_string();
    if (!name || (*name != "left" && *name != "right")) return std::unexpected(Reject::NotAllowed);
    const bool* down = bool_of(operation, "down");
    if (!down) return std::unexpected(Reject::Shape);
    steps.push_back(Button{*name == "right", *down});
    return steps;
  }

  const auto dy = notches(operation.find("dy"));
  if (!dy) return std::unexpected(Reject::Shape);
  if (*dy != 0) steps.push_back(Wheel{static_cast<std::int32_t>(std::clamp(*dy, -kMaxNotches, kMaxNotches))});
  return steps;
}

// Rounds half away from zero into the 32-bit range; a non-number gives 0.
std::int32_t saturated(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

// An edge plus an offset, kept inside the 32-bit range rather than wrapping.
std::int32_t offset(std::int32_t edge, std::int32_t by) {
  const std::int64_t sum = std::int64_t{edge} + by;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

std::int32_t along(std::int32_t edge, std::int32_t size, double fraction) {
  const double last = std::max<double>(double(size) - 1, 0);
  return offset(edge, saturated(last * fraction));
}

}  // namespace

std::optional<Mods> mods(const json::Value* value) {
  if (!value) return Mods{};
  const json::Array* items = value->if_array();
  if (!items) return std::nullopt;
  Mods held;
  for (const json::Value& item : *items) {
    const json::String* name = item.if_string();
    if (name && *name == "ctrl") {
      held.ctrl = true;
    } else if (name && *name == "shift") {
      held.shift = true;
    } else {
      return std::nullopt;
    }
  }
  return held;
}

std::optional<double> fraction(const json::Value* value) {
  if (!value) return std::nullopt;
  double number = 0;
  if (const auto* u = value->if_unsigned()) {
    number = static_cast<double>(*u);
  } else if (const auto* i = value->if_signed()) {
    number = static_cast<double>(*i);
  } else if (const auto* d = value->if_float()) {
    number = *d;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(number)) return std::nullopt;
  return std::clamp(number, 0.0, 1.0);
}

Pixel point(const Rect& screen, double x, double y) {
  return {along(screen.left, screen.width, x), along(screen.top, screen.height, y)};
}

std::expected<std::vector<Op>, Reject> parse(const json::Value& operation, const Rect& screen) {
  const json::Object* object = operation.if_object();
  const json::String* type = object ? text_of(*object, "t") : nullptr;
  if (!type) return std::unexpected(Reject::Shape);
  if (*type == "key") return parse_key(*object);
  if (*type == "mouse" || *type == "wheel") return parse_pointer(*object, *type == "mouse", screen);
  return std::unexpected(Reject::Shape);
}

}  // namespace help_input
