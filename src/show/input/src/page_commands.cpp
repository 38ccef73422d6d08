/*
 * Builds a table of one command: the main window's "show_event" takes the record `ev` and answers
 * with the boolean that `show_event` returns.
 */
#include "show/input/page_commands.hpp"

#include "show/input/show_event.hpp"

namespace show::input {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "show_event", Windows::Main,
      [](show::input::ShowEventIn ev, shell::App& a) {
        return Result(Output{json::Value(show::input::show_event(a, ev))});
      },
      arg<Record<show::input::ShowEventIn>>("ev"), app));
  return t;
}

}  // namespace show::input
