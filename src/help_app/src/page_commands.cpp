#include "help_app/page_commands.hpp"

#include "help_app/commands.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

using namespace router;
using namespace router::kinds;

// Remote support's answers: a refusal is a plain text.
Result help_result(commands::Answer answer) {
  if (!answer) return std::unexpected(Failure(std::move(answer.error())));
  return Output{std::move(*answer)};
}

template <auto Body>
Task help_task(shell::App& a, std::string window) {
  co_return help_result(Body(a, window));
}

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // Remote support: the two support windows call only their own commands.
  t.push_back(task_command("help_approve", Windows::HelpApprove,
                           help_task<&help_app::commands::help_approve>, app, window));
  t.push_back(task_command("help_decline", Windows::HelpApprove,
                           help_task<&help_app::commands::help_decline>, app, window));
  t.push_back(task_command("help_fix_approve", Windows::Main,
                           help_task<&help_app::commands::help_fix_approve>, app, window));
  t.push_back(task_command("help_fix_decline", Windows::Main,
                           help_task<&help_app::commands::help_fix_decline>, app, window));
  t.push_back(task_command(
      "help_fix_undo", Windows::Main,
      [](std::string sid, std::uint64_t n, shell::App& a, std::string w) -> Task {
        co_return help_result(co_await help_app::commands::help_fix_undo(a, std::move(w), std::move(sid), n));
      },
      arg<Text>("sid"), arg<U64>("n"), app, window));
  t.push_back(task_command("help_prompt", Windows::Help, help_task<&help_app::commands::help_prompt>, app, window));
  t.push_back(task_command("help_stop", Windows::HelpBar, help_task<&help_app::commands::help_stop>, app, window));
  return t;
}

}  // namespace help_app
