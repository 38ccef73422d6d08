/*
 * Adapts the window functions to entries of the command table. The two commands that may create a
 * window are tasks that hand the work to the blocking pool and await it, while the two that only
 * read return their result as JSON directly.
 */
#include "windows/page_commands.hpp"

#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "windows/display_list.hpp"
#include "windows/windows.hpp"

namespace windows {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Building a window waits for the main thread: on the blocking pool.
  t.push_back(task_command(
      "cameras_window_open", router::Windows::App,
      [](shell::App& a) -> Task {
        co_return co_await a.runtime().blocking([&] { return to_result(windows::open_cameras_window(a)); });
      },
      app));
  t.push_back(main_command(
      "displays", router::Windows::App,
      [](shell::App& a) -> Result { return Output{json::to_value(windows::display_list(a))}; }, app));
  t.push_back(main_command(
      "popout_list", router::Windows::App,
      [](shell::App& a) -> Result {
        auto popped = windows::popout_list(a);
        // Asked before start has run, the command fails with the layout's own message.
        if (!popped) return std::unexpected(Failure(std::move(popped.error())));
        return Output{json::to_value(*popped)};
      },
      app));
  t.push_back(task_command(
      "popout_open", router::Windows::App,
      [](std::string section, shell::App& a) -> Task {
        // The section is taken by value, so it lives in the coroutine frame while the pool's
        // lambda refers to it.
        co_return co_await a.runtime().blocking([&] { return to_result(windows::open(a, section)); });
      },
      arg<Text>("section"), app));
  return t;
}

}  // namespace windows
