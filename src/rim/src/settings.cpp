/*
 * Reads and writes the settings file and brings values into range. load sanitizes what it reads,
 * and rim.cpp does the same with new settings before storing them, so later code can count on
 * finite values within these limits.
 */
#include "rim/settings.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/files.hpp"
#include "base/log.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace rim {
namespace {

// Too high or too low goes to the nearest limit, but NaN and infinity take the fallback: a
// thickness of 140 becomes 100, NaN becomes 40.
double held(double value, double low, double high, double fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

Side sanitized(Side side) {
  side.thickness = held(side.thickness, 0, 100, 40);
  side.brightness = held(side.brightness, 10, 100, 100);
  return side;
}

}  // namespace

Look Look::sanitized() const {
  Look look = *this;
  look.kelvin = held(kelvin, 2700, 9000, 6500);
  look.brightness = held(brightness, 10, 100, 100);
  look.thickness = held(thickness, 0, 100, 40);
  look.feather = held(feather, 0, 100, 0);
  // Needs the `rim::`, because the member of the same name hides the free function here.
  for (Side* side : {&look.top, &look.right, &look.bottom, &look.left}) *side = rim::sanitized(*side);
  return look;
}

Settings Settings::sanitized() && {
  shared = shared.sanitized();
  for (auto& [key, screen] : screens) screen.look = screen.look.sanitized();
  return std::move(*this);
}

std::string file_text(const Settings& settings) { return json::write(settings, json::Style::Pretty); }

Settings load(const std::filesystem::path& path) {
  std::error_code error;
  // A missing file is normal and gives the defaults without a log entry.
  if (!std::filesystem::exists(path, error)) return {};
  if (const auto text = base::read_file(path))
    if (auto read = json::read<Settings>(*text)) return std::move(*read).sanitized();
  // Moving the bad file aside keeps the next save from overwriting it.
  if (const auto aside = base::move_aside(path))
    base::log_error(fmt::format("rim light settings unreadable, moved aside to {}", aside->string()));
  return {};
}

std::expected<void, std::string> save(const std::filesystem::path& path, const Settings& settings) {
  if (path.has_parent_path())
    if (auto made = base::create_private_dirs(path.parent_path()); !made) return made;
  return base::write_file_atomic(path, file_text(settings));
}

}  // namespace rim
