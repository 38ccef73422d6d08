/*
 * Pairs each output the system reports with the window library's display of the same position and
 * size, so that an output's name and primary flag come together with the handle needed to place a
 * window.
 */
#include "renderer/window/monitor_match.hpp"

#include <algorithm>

namespace renderer::window {

std::vector<MonitorFacts> match_outputs(const std::vector<displays::Output>& outputs,
                                        const std::vector<LibraryDisplay>& library) {
  std::vector<MonitorFacts> monitors;
  for (const displays::Output& output : outputs) {
    auto same = std::find_if(library.begin(), library.end(), [&](const LibraryDisplay& d) {
      return d.position == Position{output.x, output.y} && d.size == Size{output.width, output.height};
    });
    MonitorFacts facts;
    // An output with no exact match is still listed, its handle left at the default.
    if (same != library.end()) facts.handle = same->handle;
    if (!output.name.empty()) facts.name = output.name;
    facts.x = output.x;
    facts.y = output.y;
    facts.width = output.width;
    facts.height = output.height;
    facts.primary = output.primary;
    monitors.push_back(std::move(facts));
  }
  return monitors;
}

}  // namespace renderer::window
