/*
 * Builds the table with the two commands rim_set, run as a task, and rim_state, run as a main
 * command. The argument list after each lambda must keep the order of its parameters: `window`
 * fills `from`, and rim_param fills the Rim pointer.
 */
#include "rim/page_commands.hpp"

#include "rim/commands.hpp"

namespace rim {
namespace {

using namespace router;
using namespace router::kinds;

using RimPtr = std::shared_ptr<Rim>;

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Rim light.
  t.push_back(task_command(
      "rim_set", Windows::App,
      [](::rim::Settings settings, bool save, std::string from, RimPtr r) -> Task {
        co_return to_result(::rim::rim_set(*r, std::move(settings), save, from));
      },
      arg<Record<::rim::Settings>>("settings"), arg<Bool>("save"), window, rim_param));
  t.push_back(main_command(
      "rim_state", Windows::App, [](RimPtr r) { return to_result(::rim::rim_state_answer(*r)); }, rim_param));
  return t;
}

}  // namespace rim
