#pragma once
// The rim light's settings: four switches, one shared look and a look per
// display, their JSON form, the ranges they are held to, and "rim.json".
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "json/record.hpp"

namespace rim {

// One display edge.
struct Side {
  bool on = true;
  double thickness = 40;   // percent; used when the look is "separate"
  double brightness = 100;  // percent; used when the look is "separate"
  friend bool operator==(const Side&, const Side&) = default;
};

// One light.
struct Look {
  double kelvin = 6500;
  double brightness = 100;  // percent
  double thickness = 40;    // percent of the strip's largest size
  double feather = 0;       // percent; kept and reported, never drawn
  bool separate = false;    // each edge uses its own brightness and thickness
  Side top, right, bottom, left;

  // Every number brought into its range; a value that is not finite takes
  // the field's fallback.
  Look sanitized() const;
  friend bool operator==(const Look&, const Look&) = default;
};

// The entry of one display.
struct Screen {
  bool on = false;
  Look look;  // used while the settings' "same" is false
  friend bool operator==(const Screen&, const Screen&) = default;
};

struct Settings {
  bool on = false;       // master switch
  bool same = true;      // every display uses `shared`
  bool capture = false;  // the strips may appear in screen captures
  bool hud = true;       // the adjustment panel on lit displays
  Look shared;
  std::map<std::string, Screen> screens;  // by display id, in byte order

  // `shared` and every entry's look sanitized.
  Settings sanitized() &&;
  friend bool operator==(const Settings&, const Settings&) = default;
};

// The settings as "rim.json" holds them: two-space indents, no line break
// after the closing brace.
std::string file_text(const Settings& settings);

// The settings from "rim.json" at `path`, sanitized. A file that cannot be
// read or parsed gives the defaults; a file that is there but unreadable or
// malformed is first moved aside (with one log line), so that the next save
// keeps a copy of it.
Settings load(const std::filesystem::path& path);

// Writes the settings to `path` in one step, creating its folder private to
// the user; the previous file stays whole when this fails.
std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings);

}  // namespace rim

template <>
inline constexpr auto json::shape<rim::Side> =
    json::record("Side", json::field("on", &rim::Side::on), json::field("thickness", &rim::Side::thickness),
                 json::field("brightness", &rim::Side::brightness))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<rim::Look> = [] {
  using L = rim::Look;
  return json::record("Look", json::field("kelvin", &L::kelvin), json::field("brightness", &L::brightness),
                      json::field("thickness", &L::thickness), json::field("feather", &L::feather),
                      json::field("separate", &L::separate), json::field("top", &L::top),
                      json::field("right", &L::right), json::field("bottom", &L::bottom),
                      json::field("left", &L::left))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<rim::Screen> =
    json::record("Screen", json::field("on", &rim::Screen::on), json::field("look", &rim::Screen::look))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<rim::Settings> = [] {
  using S = rim::Settings;
  return json::record("Settings", json::field("on", &S::on), json::field("same", &S::same),
                      json::field("capture", &S::capture), json::field("hud", &S::hud),
                      json::field("shared", &S::shared), json::field("screens", &S::screens))
      .ignore_unknown();
}();
