// The command the router answers itself: a page's line for the diagnostic log.
// (The log sits below the router's mechanism, so its row is kept here.)
#include "crashlog/crashlog.hpp"
#include "dsl.hpp"

namespace router::table {

void add_app_log(std::vector<Command>& t) {
  t.push_back(main_command(
      "app_log",
      [](std::string line, std::string calling_window) -> Result {
        crashlog::app_log(calling_window, line);
        return null_answer();
      },
      arg<Text>("line"), window));
}

}  // namespace router::table
