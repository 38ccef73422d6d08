/*
 * Builds the command that stores a new set of stage rules and then refreshes the live keys made
 * from them.
 */
#include "livekeys/page_commands.hpp"

#include "livekeys/livekeys.hpp"
#include "shell/app.hpp"
#include "stage/page_commands.hpp"
#include "stage/rules.hpp"

namespace livekeys {
namespace {

using namespace router;
using namespace router::kinds;

using StagePtr = std::shared_ptr<::stage::Stage>;

}  // namespace

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "stage_rules_set", Windows::App,
      [](std::vector<::stagerules::Rule> rules, shell::App& a, StagePtr s) {
        auto stored = ::stage::stage_rules_set(a, *s, rules);
        // Publishing reads the rules back from the stage, so it must follow the store; after a
        // failed store the keys stay as they were.
        if (stored) livekeys::publish_rules(a);
        return to_result(std::move(stored));
      },
      arg<ListOf<Record<::stagerules::Rule>>>("rules"), app, ::stage::stage_param));
  return t;
}

}  // namespace livekeys
