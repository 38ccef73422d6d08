/*
 * Pairs each output with the id assigned to it, keeping the list's order.
 */
#include <optional>

#include "displays/displays.hpp"
#include "stage_overlay/display.hpp"

namespace displays {

std::vector<Display> identify(const std::vector<Output>& outputs) {
  std::vector<std::optional<std::string>> names;
  names.reserve(outputs.size());
  for (const Output& output : outputs)
    names.push_back(output.name.empty() ? std::nullopt : std::optional(output.name));
  // All names go in one call, and the loop below needs one id back per name, in the same order,
  // since it matches them by index.
  const std::vector<std::string> ids = stage_overlay::display::assign_ids(names);
  std::vector<Display> out;
  out.reserve(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) out.push_back({ids[i], outputs[i]});
  return out;
}

std::vector<Display> list() { return identify(active_outputs()); }

}  // namespace displays
