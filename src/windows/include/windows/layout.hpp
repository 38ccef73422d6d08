#pragma once
// The window layout file "windows.json": each window's last place and size,
// the pop-outs open at the last save and whether the stage output was on.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/record.hpp"

namespace windows {

// A window's outer top-left corner and content size, in physical pixels.
struct Geometry {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool maximized = false;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

struct Layout {
  std::map<std::string, Geometry> windows;  // by window label, so written in byte order
  std::vector<std::string> popped;          // sections open at the last save, in opening order
  bool monitor = false;                     // whether the stage output was on

  // None when the text is not a layout (including a geometry that lacks a
  // coordinate or a size). "popped" keeps only known sections, without
  // consecutive repeats.
  static std::optional<Layout> parse(std::string_view text);
  // Pretty with two blanks, no line break after the last brace.
  std::string to_text() const;
};

}  // namespace windows

template <>
inline constexpr auto json::shape<windows::Geometry> = [] {
  using G = windows::Geometry;
  return json::record("Geometry", json::field("x", &G::x).required(), json::field("y", &G::y).required(),
                      json::field("width", &G::width).required(), json::field("height", &G::height).required(),
                      json::field("maximized", &G::maximized))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<windows::Layout> = [] {
  using L = windows::Layout;
  return json::record("Layout", json::field("windows", &L::windows), json::field("popped", &L::popped),
                      json::field("monitor", &L::monitor))
      .ignore_unknown();
}();
