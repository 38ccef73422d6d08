#include "scene_src/page_commands.hpp"

#include <expected>
#include <string>

#include "scene_src/list.hpp"
#include "shell/app.hpp"
#include "shell/runtime.hpp"

namespace scene_src {
namespace {

using namespace router;
using namespace router::kinds;

// The window and display lists fail with the message the page shows, as a JSON string.
Command list_command(std::string_view name, Windows windows, std::expected<json::Value, std::string> (*list)()) {
  return task_command(
      name, windows,
      [list](shell::App& app) -> Task {
        auto listed = co_await app.runtime().blocking(list);
        if (!listed) co_return std::unexpected(Failure(std::move(listed.error())));
        co_return Output{std::move(*listed)};
      },
      app);
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(list_command("list_displays", Windows::App, scene_src::list::list_displays));
  t.push_back(list_command("list_windows", Windows::App, scene_src::list::list_windows));
  return t;
}

}  // namespace scene_src
