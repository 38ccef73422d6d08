// Fix operations and the user's undo on the fix runs, and the user's answer
// to a held operation. The fix-runs lock is released before the driver lock
// is taken.
#include "help_app/help_app.hpp"
#include "help_app/link.hpp"
#include "help_app/wire.hpp"
#include "help_session/result.hpp"
#include "shell/app.hpp"

namespace help_app {
namespace {

namespace hs = help_session;

Answer step_answer(Link& link, const std::string& sid, std::string_view op, std::uint64_t n,
                   const std::function<Step(Fixes&)>& step) {
  return link.with_fixes([&](Fixes& fixes) {
    const Step done = step(fixes);
    const Settled settled = settle(*link.parts().owners, done);
    return answer(sid, op, n, done, settled == Settled::Now);
  });
}

void tell_user(shell::App& app, std::optional<json::Value> chat) {
  if (chat) apply(app, hs::Emit{"help-fix-chat", std::move(*chat)});
}

}  // namespace

void run_op(shell::App& app, std::string sid, std::string op, json::Value args, std::uint64_t n) {
  Link& l = link(app);
  Answer done = step_answer(l, sid, op, n, [&](Fixes& fixes) { return fixes.execute(sid, n, op, args); });
  const bool current = l.with_driver([&](Driver& d) { return session_id(d.core.phase()) == sid; });
  if (!current) return;  // the session ended meanwhile: support gets no result
  apply(app, hs::Signal{hs::res(sid, n, done.result)});
  tell_user(app, std::move(done.chat));
}

std::expected<void, std::string> help_fix_undo(shell::App& app, const std::string& sid, std::uint64_t n) {
  Answer done = step_answer(link(app), sid, "undo", n, [&](Fixes& fixes) { return fixes.undo(sid, n); });
  tell_user(app, std::move(done.chat));
  if (!done.result) return std::unexpected(std::move(done.result.error()));
  return {};
}

std::expected<void, std::string> fix_answer(shell::App& app, std::string_view label, bool approve) {
  auto actions = link(app).with_driver([&](Driver& d) -> std::optional<hs::Actions> {
    const auto* fix = std::get_if<hs::Fix>(&d.core.phase());
    if (label != "main" || !fix || !fix->held) return std::nullopt;
    return approve ? d.core.fix_approve() : d.core.fix_decline();
  });
  if (!actions) return std::unexpected(std::string("not allowed"));
  run(app, std::move(*actions));
  return {};
}

}  // namespace help_app
