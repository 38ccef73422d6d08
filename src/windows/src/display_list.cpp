/*
 * Builds display records by joining the outputs' shared names, their EDID identifiers and the
 * toolkit's monitor scales. The scales and identifiers are matched to a record by its origin,
 * since the sources share no other key here. display_list gathers the readings and keeps the
 * scales between calls, and records does the joining.
 */
#include "windows/display_list.hpp"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

namespace windows {
namespace {

// One studio's display queries, kept with the app's state: one RandR query
// at a time, and the monitors' scales as last read on the main thread.
struct DisplayQueries {
  // Held only while the outputs are read and released before mutex is taken, so the two never
  // nest.
  std::mutex query;
  std::mutex mutex;
  std::vector<shell::Monitor> monitors;  // guarded by mutex
};

double scale_at(const std::vector<shell::Monitor>& scaled, std::int32_t x, std::int32_t y) {
  const auto found = std::ranges::find_if(scaled, [&](const shell::Monitor& m) { return m.x == x && m.y == y; });
  return found == scaled.end() ? 1.0 : found->scale;
}

}  // namespace

namespace os_id {
std::vector<std::optional<std::string>> lookup(const std::vector<display_record::Display>& records,
                                               const std::vector<displays::Output>& outputs) {
  const auto ids = displays::edid_ids(outputs);
  std::vector<std::optional<std::string>> found;
  found.reserve(records.size());
  for (const display_record::Display& record : records) {
    std::optional<std::string> id;
    // Mirrored outputs share an origin; the first one there that has an identifier wins.
    for (std::size_t i = 0; i < outputs.size() && !id; ++i)
      if (ids[i] && outputs[i].x == record.x && outputs[i].y == record.y) id = ids[i];
    found.push_back(std::move(id));
  }
  return found;
}
}  // namespace os_id

std::vector<display_record::Display> records(const std::vector<displays::Output>& outputs,
                             const std::vector<shell::Monitor>& scaled) {
  std::vector<display_record::Display> list;
  for (const displays::Display& named : displays::identify(outputs)) {
    const displays::Output& o = named.output;
    list.push_back({named.id, {}, o.x, o.y, o.width, o.height, scale_at(scaled, o.x, o.y), o.primary});
  }
  const auto os_ids = os_id::lookup(list, outputs);
  for (std::size_t i = 0; i < list.size(); ++i) {
    display_record::Display& record = list[i];
    // Without identifiers, two displays named "A" at 0,0 and 1920,0 become "A@0,0" and "A@1920,0".
    const bool unique = std::ranges::count(list, record.name, &display_record::Display::name) == 1;
    record.id = os_ids[i] ? *os_ids[i] : unique ? record.name : fmt::format("{}@{},{}", record.name, record.x, record.y);
  }
  return list;
}

std::vector<display_record::Display> display_list(shell::App& app) {
  const std::shared_ptr<DisplayQueries> queries = app.state_or_make<DisplayQueries>();
  std::vector<displays::Output> outputs;
  {
    std::lock_guard lock(queries->query);
    outputs = displays::active_outputs();
  }
  std::lock_guard lock(queries->mutex);
  // Other threads use the scales from the last main-thread call; before the first such call each
  // scale is 1.
  if (app.on_main_thread()) queries->monitors = app.monitors();
  return records(outputs, queries->monitors);
}

}  // namespace windows
