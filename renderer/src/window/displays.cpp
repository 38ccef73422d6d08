/*
 * Lists the connected displays in physical pixels, picks the one the stage window goes to and logs
 * both the choice and where the window ended up. The list is built anew from the event loop for
 * each use. Its handles and entries run in parallel, so an index from pick_display serves both,
 * but only within the list it came from. The line builders and the picker work on plain values,
 * apart from the functions that need the event loop.
 */
#include "renderer/window/displays.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "renderer/replies.hpp"
#include "stage_overlay/display.hpp"

namespace renderer::window {
namespace {

// What the log lines write for a value that is not there.
constexpr std::string_view kAbsent = "-";

// Rounds and clamps before the cast, since casting a double outside the range of T is undefined.
// 2.5 becomes 3 and -2.5 becomes -3, or 0 for an unsigned T; NaN gives 0.
template <typename T>
T saturate(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // half away from zero
  if (rounded <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return static_cast<T>(rounded);
}

}  // namespace

// Points times scale: 853.5 points at scale 1.5 are 1280.25, so 1280 pixels.
std::int32_t physical_position(double points, double scale) { return saturate<std::int32_t>(points * scale); }
std::uint32_t physical_length(double points, double scale) { return saturate<std::uint32_t>(points * scale); }

DisplayList make_display_list(const std::vector<MonitorFacts>& monitors) {
  // Ids are assigned over all monitors, including those skipped below for want of a handle, so
  // that ids[i] belongs to monitors[i] and a skipped monitor still counts in the assignment.
  std::vector<std::optional<std::string>> names;
  for (const MonitorFacts& monitor : monitors) names.push_back(monitor.name);
  const std::vector<std::string> ids = stage_overlay::display::assign_ids(names);
  DisplayList list;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const MonitorFacts& m = monitors[i];
    // Skipping before both push_backs keeps handles and entries the same length and in step.
    if (!m.handle) continue;
    list.handles.push_back(*m.handle);
    list.entries.push_back({ids[i], m.name.value_or(""), physical_length(m.width, m.scale),
                            physical_length(m.height, m.scale), m.scale, physical_position(m.x, m.scale),
                            physical_position(m.y, m.scale), m.primary});
  }
  return list;
}

DisplayList enumerate_displays(ActiveEventLoop& loop) { return make_display_list(loop.monitors()); }

// Builds an object with the single key displays; without any display its array is empty rather
// than missing.
json::Value display_list_json(const DisplayList& list) {
  json::Array displays;
  for (const DisplayEntry& e : list.entries) {
    json::Object entry(json::KeyOrder::Ascending);
    entry.set("height", e.height);
    entry.set("id", e.id);
    entry.set("name", e.name);
    entry.set("primary", e.primary);
    entry.set("scale", e.scale);
    entry.set("width", e.width);
    entry.set("x", e.x);
    entry.set("y", e.y);
    displays.push_back(json::Value(std::move(entry)));
  }
  json::Object reply(json::KeyOrder::Ascending);
  reply.set("displays", json::Value(std::move(displays)));
  return json::Value(std::move(reply));
}

void print_display_list(ActiveEventLoop& loop) {
  write_reply(display_list_json(enumerate_displays(loop)));
  loop.exit();
}

// Tries the wanted id, then the primary display, then the first in the list. A wanted display that
// is not connected therefore falls back quietly; nullopt comes back only for an empty list.
std::optional<std::size_t> pick_display(const DisplayList& list, const Monitor& monitor) {
  const auto& entries = list.entries;
  if (monitor.display) {
    auto wanted = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.id == *monitor.display; });
    if (wanted != entries.end()) return wanted - entries.begin();
  }
  auto primary = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.primary; });
  if (primary != entries.end()) return primary - entries.begin();
  if (entries.empty()) return std::nullopt;
  return 0;
}

// With displays a and b, none wanted and b chosen, the line can read: stage-display wanted -
// fullscreen true connected ["a", "b"] chosen b at 1920,0 2560x1440 scale 1. A given index must be
// valid for this list.
std::string wanted_line(const DisplayList& list, const Monitor& monitor, std::optional<std::size_t> chosen) {
  std::vector<std::string> ids;
  for (const DisplayEntry& e : list.entries) ids.push_back(fmt::format("\"{}\"", e.id));
  std::string choice = "none";
  if (chosen) {
    const DisplayEntry& e = list.entries[*chosen];
    choice = fmt::format("{} at {},{} {}x{} scale {}", e.id, e.x, e.y, e.width, e.height, e.scale);
  }
  return fmt::format("stage-display wanted {} fullscreen {} connected [{}] chosen {}",
                     monitor.display ? fmt::format("\"{}\"", *monitor.display) : std::string(kAbsent),
                     monitor.fullscreen, fmt::join(ids, ", "), choice);
}

std::optional<ChosenDisplay> choose_display(ActiveEventLoop& loop, const Monitor& monitor, const LogSink& log) {
  const DisplayList list = enumerate_displays(loop);
  const auto chosen = pick_display(list, monitor);
  // Logged before the check, so a failed choice leaves its line too.
  write_log_line(log, wanted_line(list, monitor, chosen));
  if (!chosen) return std::nullopt;
  return ChosenDisplay{list.handles[*chosen], list.entries[*chosen]};
}

// An unknown position, an unknown display or a display without a name is written as a dash, as in:
// stage-display result window at - size 1280x720 on -.
std::string result_line(std::optional<Position> outer_position, Size outer_size,
                        const std::optional<DisplayEntry>& current) {
  const std::string position =
      outer_position ? fmt::format("{},{}", outer_position->x, outer_position->y) : std::string(kAbsent);
  const std::string on = current ? fmt::format("{} at {},{}", current->name.empty() ? kAbsent : current->name,
                                               current->x, current->y)
                                 : std::string(kAbsent);
  return fmt::format("stage-display result window at {} size {}x{} on {}", position, outer_size.width,
                     outer_size.height, on);
}

void log_window_result(ActiveEventLoop& loop, const Window& window, const LogSink& log) {
  std::optional<DisplayEntry> current;
  if (const auto handle = window.current_monitor()) {
    const DisplayList list = enumerate_displays(loop);
    // Matches the window's monitor to an entry by handle. One that is not in the fresh list leaves
    // current empty, and the line is still written.
    auto at = std::find(list.handles.begin(), list.handles.end(), *handle);
    if (at != list.handles.end()) current = list.entries[at - list.handles.begin()];
  }
  write_log_line(log, result_line(window.outer_position(), window.outer_size(), current));
}

}  // namespace renderer::window
