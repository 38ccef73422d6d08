/*
 * Builds the command through which the main window's events reach the running show.
 */
#include "show_input/page_commands.hpp"

#include "show_input/show_event.hpp"

namespace show_input {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "show_event", Windows::Main,
      [](show_input::ShowEventIn ev, shell::App& a) {
        // An event the show did not take is answered with false, not with a failure.
        return Result(Output{json::Value(show_input::show_event(a, ev))});
      },
      arg<Record<show_input::ShowEventIn>>("ev"), app));
  return t;
}

}  // namespace show_input
