#include "show/page_commands.hpp"

#include "show/demo/practice.hpp"
#include "shell/app.hpp"

namespace show {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Show host and director: the live events come from the main window only.
  t.push_back(main_command(
      "show_demo", Windows::Main,
      [](std::optional<bool> on, shell::App& a) {
        return Result(Output{json::Value(show::demo::show_demo(a, on))});
      },
      opt<Bool>("on"), app));
  return t;
}

}  // namespace show
