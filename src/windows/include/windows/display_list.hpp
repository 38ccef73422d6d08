#pragma once
// The connected displays as the front end and the rim light see them: the
// shared display naming of platform/displays, with each display's scale and
// a stable id.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "displays/displays.hpp"
#include "json/record.hpp"
#include "shell/app.hpp"

namespace windows {

struct Display {
  std::string name;  // what the stage settings store; the renderer's id for the same monitor
  std::string id;    // stable across runs where the monitor tells who it is
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1.0;  // physical pixels per logical point
  bool primary = false;
  friend bool operator==(const Display&, const Display&) = default;
};

namespace os_id {
// For each record, the identifier of the output whose origin is the
// record's (both in physical pixels); none when no such output has one.
std::vector<std::optional<std::string>> lookup(const std::vector<Display>& records,
                                               const std::vector<displays::Output>& outputs);
}  // namespace os_id

// The records of named outputs with their scales (by position; 1 when
// unknown): names from the shared naming, ids from the outputs' identifiers,
// else the name when it is unique, else "name@x,y".
std::vector<Display> records(const std::vector<displays::Output>& outputs,
                             const std::vector<shell::Monitor>& scaled);

// The connected displays; empty when they cannot be read. Any thread: the
// outputs are read on an X connection of its own, and the scales, which only
// the main thread may ask the toolkit for, are refreshed there and kept.
std::vector<Display> display_list(shell::App& app);

}  // namespace windows

template <>
inline constexpr auto json::shape<windows::Display> = [] {
  using D = windows::Display;
  return json::record("Display", json::field("name", &D::name), json::field("id", &D::id), json::field("x", &D::x),
                      json::field("y", &D::y), json::field("width", &D::width), json::field("height", &D::height),
                      json::field("scale", &D::scale), json::field("primary", &D::primary));
}();
