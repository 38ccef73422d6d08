/*
 * Builds the two command table entries through which a page reads and sets the show mode. Both
 * pass the app's state on to the show mode functions and return the resulting state as JSON; a
 * failed set returns its text as a `Failure`.
 */
#include "showmode/page_commands.hpp"

#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "showmode/showmode.hpp"

namespace showmode {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "show_mode_get", Windows::App,
      [](shell::App& a) -> Result { return Output{json::to_value(showmode::show_mode_get(*showmode::current_of(a)))}; },
      app));
  t.push_back(main_command(
      "show_mode_set", Windows::App,
      [](showmode::Mode mode, shell::App& a) -> Result {
        auto state = showmode::show_mode_set(a, mode);
        if (!state) return std::unexpected(Failure{std::move(state.error())});
        return Output{json::to_value(*state)};
      },
      arg<Record<showmode::Mode>>("mode"), app));
  return t;
}

}  // namespace showmode
