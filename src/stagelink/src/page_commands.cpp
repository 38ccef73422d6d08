/*
 * Offers the link's current state to the page as one command, answered from the shared service
 * registered as "stageLink".
 */
#include "stagelink/page_commands.hpp"

#include "stagelink/events.hpp"

namespace stagelink {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "stage_link_status", Windows::App,
      [](std::shared_ptr<Service> service) { return Result{Output{::stagelink::status(*service)}}; },
      state<Service>("stageLink")));
  return t;
}

}  // namespace stagelink
