/*
 * Defines the two commands through which the app window answers a running setup and asks for the
 * saved resume record.
 */
#include "tls/page_commands.hpp"

#include "json/parse.hpp"
#include "shell/app.hpp"
#include "tls/commands.hpp"
#include "tls/resume.hpp"

namespace tls {

using namespace router;
using namespace router::kinds;

std::vector<Command> page_commands() {
  std::vector<Command> t;
  t.push_back(main_command(
      "tls_setup_action", Windows::App,
      [](tls::flow::Answer answer, shell::App& a) -> Result {
        // A false result means that no setup took the answer, and the page gets that as a failure
        // instead of a silent success.
        if (!tls::setup_action(a, answer)) return std::unexpected(Failure(std::string(tls::kNotRunning)));
        return null_answer();
      },
      arg<Record<tls::flow::Answer>>("action"), app));
  t.push_back(main_command(
      "tls_setup_resume", Windows::App,
      [](shell::App& a) {
        const auto saved = tls::read_resume(a);
        // The record is turned into its text form and parsed again, so the page receives the same
        // shape as that text. With no record, or a text that does not parse, it gets null.
        return to_result(saved ? json::parse(tls::resume_text(*saved)).value_or(json::Value()) : json::Value());
      },
      app));
  return t;
}

}  // namespace tls
