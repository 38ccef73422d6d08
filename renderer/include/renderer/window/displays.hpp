#pragma once
// The displays as the stage sees them: the list with its ids, the JSON line
// of `--list-displays`, choosing the stage's display from the settings, and
// the two system-log lines about what was wanted and where the window went.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.hpp"
#include "renderer/settings_records.hpp"
#include "renderer/window/system_log.hpp"
#include "renderer/window/window_system.hpp"

namespace renderer::window {

// One connected display; sizes and positions in physical pixels.
struct DisplayEntry {
  std::string id;
  std::string name;  // empty when the display has none
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1.0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool primary = false;
  friend bool operator==(const DisplayEntry&, const DisplayEntry&) = default;
};

// The monitor handles and their entries, in the same order.
struct DisplayList {
  std::vector<MonitorHandle> handles;
  std::vector<DisplayEntry> entries;
};

// Points times scale, rounded half away from zero, saturated to the type.
std::int32_t physical_position(double points, double scale);
std::uint32_t physical_length(double points, double scale);

// Ids come from `stage_overlay::display::assign_ids` over every monitor's
// name in order; monitors the window library cannot place windows on are
// then left out, so the others keep the ids the studio gives them.
DisplayList make_display_list(const std::vector<MonitorFacts>& monitors);
DisplayList enumerate_displays(ActiveEventLoop& loop);

// {"displays": [...]} with each entry's keys in ascending order.
json::Value display_list_json(const DisplayList& list);
// Writes the display list reply line and asks the loop to exit.
void print_display_list(ActiveEventLoop& loop);

// The entry the settings ask for: the one whose id is `display` byte for
// byte, else the first primary one, else the first; none for an empty list.
std::optional<std::size_t> pick_display(const DisplayList& list, const Monitor& monitor);

struct ChosenDisplay {
  MonitorHandle handle;
  DisplayEntry entry;
};

// Enumerates afresh, picks, and logs the "stage-display wanted" line.
std::optional<ChosenDisplay> choose_display(ActiveEventLoop& loop, const Monitor& monitor, const LogSink& log);

// The log lines' texts.
std::string wanted_line(const DisplayList& list, const Monitor& monitor, std::optional<std::size_t> chosen);
std::string result_line(std::optional<Position> outer_position, Size outer_size,
                        const std::optional<DisplayEntry>& current);

// Logs the "stage-display result" line for where `window` is now.
void log_window_result(ActiveEventLoop& loop, const Window& window, const LogSink& log);

}  // namespace renderer::window
