/*
 * Builds the command entries through which pages fire, list and publish triggers. The handlers
 * only adapt arguments and answers; the work is done by the functions of commands.hpp.
 */
#include "triggers/page_commands.hpp"

#include "shell/app.hpp"
#include "triggers/commands.hpp"

namespace triggers {
namespace {

using namespace router;
using namespace router::kinds;

using TriggersPtr = std::shared_ptr<Triggers>;

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  // A firing that fails is still a successful command, answered with false. The registry is not a
  // parameter because fire_from finds it through the app.
  t.push_back(main_command(
      "trigger_fire", Windows::App,
      [](std::string id, shell::App& a) { return Result(Output{json::Value(::triggers::fire_from(a, id))}); },
      arg<Text>("id"), app));
  t.push_back(main_command(
      "trigger_list", Windows::App,
      [](TriggersPtr r) { return Result(Output{::triggers::trigger_list(*r)}); }, triggers_param));
  t.push_back(main_command(
      "trigger_publish", Windows::App,
      [](std::string owner, std::vector<::triggers::Trigger> items, shell::App& a, TriggersPtr r) -> Result {
        // A value here means refusal: the optional holds the message, and success is the empty
        // one.
        if (auto refused = ::triggers::trigger_publish(a, *r, owner, std::move(items)))
          return std::unexpected(Failure(std::move(*refused)));
        return null_answer();
      },
      arg<Text>("owner"), arg<ListOf<Record<::triggers::Trigger>>>("items"), app, triggers_param));
  return t;
}

}  // namespace triggers
