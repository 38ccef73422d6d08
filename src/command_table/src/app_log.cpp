// The command the router answers itself: a page's line for the diagnostic log.
// (The log sits below the router's mechanism, so its row is kept here.)
#include "app_log.hpp"

#include "crashlog/crashlog.hpp"

namespace command_table {

using namespace router;

std::vector<Command> app_log_command() {
  return {main_command(
      "app_log", Windows::App,
      [](std::string line, std::string calling_window) -> Result {
        crashlog::app_log(calling_window, line);
        return null_answer();
      },
      arg<kinds::Text>("line"), window)};
}

}  // namespace command_table
