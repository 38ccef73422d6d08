// The key table and the blocking policy.
#include <algorithm>
#include <array>
#include <utility>

#include "help_input/parse.hpp"

namespace help_input {
namespace {

struct Named {
  std::string_view code;
  VirtualKey key;
};

constexpr std::array<Named, 25> kNamedKeys = {{
    {"Enter", {0x0D, false}},      {"Tab", {0x09, false}},         {"Escape", {0x1B, false}},
    {"Backspace", {0x08, false}},  {"Delete", {0x2E, true}},       {"ArrowLeft", {0x25, true}},
    {"ArrowUp", {0x26, true}},     {"ArrowRight", {0x27, true}},   {"ArrowDown", {0x28, true}},
    {"Home", {0x24, true}},        {"End", {0x23, true}},          {"PageUp", {0x21, true}},
    {"PageDown", {0x22, true}},    {"Space", {0x20, false}},       {"Minus", {0xBD, false}},
    {"Equal", {0xBB, false}},      {"BracketLeft", {0xDB, false}}, {"BracketRight", {0xDD, false}},
    {"Backslash", {0xDC, false}},  {"Semicolon", {0xBA, false}},   {"Quote", {0xDE, false}},
    {"Backquote", {0xC0, false}},  {"Comma", {0xBC, false}},       {"Period", {0xBE, false}},
    {"Slash", {0xBF, false}},
}};

constexpr std::array<std::string_view, 16> kBlockedCodes = {
    "OSLeft",       "OSRight",      "MetaLeft", "MetaRight",  "AltLeft", "AltRight",
    "ShiftLeft",    "ShiftRight",   "ControlLeft", "ControlRight", "CapsLock", "NumLock",
    "ScrollLock",   "Pause",        "PrintScreen", "ContextMenu"};

constexpr std::array<std::string_view, 4> kBlockedPrefixes = {"Media", "Audio", "Browser", "Launch"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "Key" or "Digit" followed by exactly one character within [first, last].
std::optional<VirtualKey> single_after(std::string_view code, std::string_view prefix, char first, char last) {
  if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return std::nullopt;
  const char c = code.back();
  if (c < first || c > last) return std::nullopt;
  return VirtualKey{static_cast<std::uint16_t>(c), false};
}

}  // namespace

std::optional<VirtualKey> key_of(std::string_view code) {
  for (const Named& named : kNamedKeys)
    if (named.code == code) return named.key;
  if (auto letter = single_after(code, "Key", 'A', 'Z')) return letter;
  return single_after(code, "Digit", '0', '9');
}

bool blocked(std::string_view code) {
  if (std::ranges::find(kBlockedCodes, code) != kBlockedCodes.end()) return true;
  if (std::ranges::any_of(kBlockedPrefixes, [&](std::string_view p) { return code.starts_with(p); })) return true;
  // Function keys, whatever their number; "F" alone is merely unknown.
  return code.size() > 1 && code.front() == 'F' && std::all_of(code.begin() + 1, code.end(), is_digit);
}

}  // namespace help_input
