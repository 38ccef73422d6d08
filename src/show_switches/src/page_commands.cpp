/*
 * Builds the commands that change one switch by name and read them all. Both answer with a switch
 * state as a JSON value.
 */
#include "show_switches/page_commands.hpp"

#include "json/write_record.hpp"
#include "show_switches/show_switches.hpp"

namespace show_switches {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "show_switch_set", Windows::App,
      [](std::string name, bool on, shell::App& a) -> Result {
        auto changed = show_switches::switch_set(a, name, on);
        // A refused change comes back as a Failure carrying the error of switch_set, and no state
        // is output.
        if (!changed) return std::unexpected(Failure(std::move(changed.error())));
        return Output{json::to_value(*changed)};
      },
      arg<Text>("name"), arg<Bool>("on"), app));
  t.push_back(main_command(
      "show_switches", Windows::App,
      [](shell::App& a) { return Result(Output{json::to_value(show_switches::state(a))}); }, app));
  return t;
}

}  // namespace show_switches
