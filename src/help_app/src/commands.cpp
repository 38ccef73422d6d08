#include "help_app/commands.hpp"

#include "help_app/help_app.hpp"
#include "help_app/link.hpp"
#include "help_app/windows.hpp"
#include "shell/app.hpp"

namespace help_app::commands {
namespace {

namespace hs = help_session;

Answer not_allowed() { return std::unexpected(std::string("not allowed")); }

Answer done(std::expected<void, std::string> outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return json::Value{};
}

// The approval window's answer to its question.
Answer answer_question(shell::App& app, const std::string& window, bool yes) {
  if (window != kApproveWindow) return not_allowed();
  const auto at = hs::Clock::now();
  run(app, link(app).with_driver([&](Driver& d) { return yes ? d.core.approve(at) : d.core.refuse(at, "no", true); }));
  return json::Value{};
}

}  // namespace

Answer help_prompt(shell::App& app, const std::string& window) {
  return to_json(link(app).with_driver([&](Driver& d) { return prompt_for(window, d.core.phase()); }));
}

Answer help_approve(shell::App& app, const std::string& window) { return answer_question(app, window, true); }

Answer help_decline(shell::App& app, const std::string& window) { return answer_question(app, window, false); }

Answer help_stop(shell::App& app, const std::string& window) {
  if (window != kBarWindow) return not_allowed();
  end(app, "stop");
  return json::Value{};
}

Answer help_fix_approve(shell::App& app, const std::string& window) { return done(fix_answer(app, window, true)); }

Answer help_fix_decline(shell::App& app, const std::string& window) { return done(fix_answer(app, window, false)); }

boost::asio::awaitable<Answer> help_fix_undo(shell::App& app, std::string window, std::string sid, std::uint64_t n) {
  const bool allowed = link(app).with_driver([&](Driver& d) {
    const auto* live = std::get_if<hs::Live>(&d.core.phase());
    return window == "main" && !(live && std::holds_alternative<hs::ctl::On>(live->ctl));
  });
  if (!allowed) co_return not_allowed();
  std::expected<void, std::string> undone;
  try {
    undone = co_await app.runtime().blocking([&] { return help_app::help_fix_undo(app, sid, n); });
  } catch (...) {
    co_return std::unexpected(std::string("unavailable"));  // the undo ended abnormally
  }
  co_return done(std::move(undone));
}

}  // namespace help_app::commands
