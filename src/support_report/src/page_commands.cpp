#include "support_report/page_commands.hpp"

#include "support_report/run.hpp"

namespace support_report {

using namespace support_state;  // the report and the front end's state, which the loop sends

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "support_state", Windows::App,
      [](std::string page, std::string activity, bool chat_open, shell::App& a) {
        support_report::support_state(a, page, activity, chat_open);
        return null_answer();
      },
      arg<Text>("page"), arg<Text>("activity"), arg<Bool>("chatOpen"), app));
  return t;
}

}  // namespace support_report
