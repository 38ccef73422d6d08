#pragma once
// One connected display as the front end and the rim light see it.
#include <cstdint>
#include <string>

#include "json/record.hpp"

namespace display_record {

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

}  // namespace display_record
template <>
inline constexpr auto json::shape<display_record::Display> = [] {
  using D = display_record::Display;
  return json::record("Display", json::field("name", &D::name), json::field("id", &D::id), json::field("x", &D::x),
                      json::field("y", &D::y), json::field("width", &D::width), json::field("height", &D::height),
                      json::field("scale", &D::scale), json::field("primary", &D::primary));
}();
