/*
 * Binds the two battle-deck coroutines to named commands of the app window. Each handler builds a
 * Context from the studio and the app's blocking executor, awaits the coroutine, and turns its
 * record into JSON or its error into a Failure.
 */
#include "battles/page_commands.hpp"

#include "battles/commands.hpp"
#include "json/write_record.hpp"
#include "library/page_commands.hpp"
#include "powers/board.hpp"
#include "shell/app.hpp"

namespace battles {

using namespace router;
using namespace router::kinds;

using StudioPtr = std::shared_ptr<library::Zovuzo>;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Powers, triggers and show modes.
  t.push_back(task_command(
      "battles_found", Windows::App,
      [](shell::App& a, StudioPtr s) -> Task {
        // Context refers to the studio without owning it; the handler's own shared pointer `s`
        // keeps it alive across the await.
        const battles::Context context{*s, a.runtime().blocking_executor()};
        auto found = co_await battles::battles_found(context);
        if (!found) co_return std::unexpected(Failure(std::move(found.error())));
        co_return Output{json::to_value(*found)};
      },
      app, ::library::studio_param));
  t.push_back(task_command(
      "battles_import", Windows::App,
      [](shell::App& a, StudioPtr s) -> Task {
        // Built before the await: g++ 12 destroys a closure made inside a
        // co_await expression twice.
        const battles::Context context{*s, a.runtime().blocking_executor()};
        // Captures the app by reference and is called later, on the blocking executor, so the app
        // must outlive the import.
        battles::DataDir data_dir = [&a] { return a.app_data_dir(); };
        auto import = battles::battles_import(context, a.state<powers::board::State>(), std::move(data_dir));
        auto step = co_await std::move(import);
        if (!step) co_return std::unexpected(Failure(std::move(step.error())));
        co_return Output{json::to_value(*step)};
      },
      app, ::library::studio_param));
  return t;
}

}  // namespace battles
