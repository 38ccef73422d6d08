// Fix sessions: the signed offer, ordered operations, the one approval, the
// time-outs and the end.
#include <algorithm>

#include <fmt/format.h>

#include "elapsed.hpp"
#include "help_proto/op_class.hpp"
#include "help_proto/verify.hpp"
#include "help_session/core.hpp"
#include "help_session/result.hpp"
#include "json/write.hpp"
#include "message.hpp"

namespace help_session {
namespace {

constexpr std::string_view kOversize = "help: fix message over 4 KB refused";

bool oversize(const json::Value& message) { return json::to_text(message).size() > kMaxDataBytes; }

json::Value object_of(std::initializer_list<std::pair<std::string_view, json::Value>> members) {
  json::Object object;
  for (const auto& [key, value] : members) object.set(std::string(key), value);
  return object;
}

Emit chat(const std::string& sid, std::string_view text) {
  return {"help-fix-chat", object_of({{"sid", sid}, {"text", text}})};
}

// "n" null takes the question away.
Emit approval(const std::string& sid, json::Value n) {
  return {"help-fix-approval", object_of({{"sid", sid}, {"n", std::move(n)}})};
}

}  // namespace

Actions Core::fix_offer(Instant now, const json::Value& message) {
  if (oversize(message)) return {Log{std::string(kOversize)}};
  auto offered = take_offer(now, message, help_proto::Kind::Fix);
  if (!offered) return std::move(offered.error());
  const help_proto::Payload& payload = offered->payload;
  if (payload.max == 0) return {Log{"help: fix refused (max)"}};
  if (!ctx_.chat_open) return {Log{"help: fix refused (chat closed)"}};
  Fix fix;
  fix.sid = offered->sid;
  fix.uid = payload.uid;
  fix.dev = payload.dev;
  fix.max = std::min(Seconds(payload.max), kMaxFix);
  fix.started = fix.last_op = now;
  phase_ = fix;
  return {Event{fix.sid, "started", "fix"}, chat(fix.sid, "Support is checking your setup")};
}

Actions Core::op(Instant now, const json::Value& message) {
  if (oversize(message)) return {Log{std::string(kOversize)}};
  auto* fix = std::get_if<Fix>(&phase_);
  if (!fix) return {Log{"help: op outside a fix session"}};
  const json::String* sid = text_member(message, "sid");
  if (!sid || *sid != fix->sid) return {Log{"help: op for another session"}};
  const json::String* payload = text_member(message, "payload");
  const json::String* sig = text_member(message, "sig");
  if (!payload || !sig) return {Log{"help: op without a signature"}};
  auto verified = help_proto::verify_op_in(ctx_.key_lists(), {*payload, *sig});
  if (!verified) return {Log{fmt::format("help: op refused ({})", verified.error())}};
  help_proto::Op& operation = *verified;
  if (operation.sid != fix->sid) return {Log{"help: op refused (sid)"}};
  if (operation.n <= fix->last_n) return {Log{"help: op refused (stale n)"}};
  if (fix->ops >= kMaxFixOps) return finish("ended", "ops");

  fix->last_n = operation.n;
  ++fix->ops;
  fix->last_op = now;
  Run run{fix->sid, std::move(operation.op), std::move(operation.args), operation.n};
  switch (help_proto::op_class(run.op)) {
    case help_proto::OpClass::Read: return {std::move(run)};
    case help_proto::OpClass::Unknown: return {Signal{res_err(fix->sid, run.n, "unknown_op")}};
    case help_proto::OpClass::Change: break;
  }
  if (fix->decision == Decision::Approved) return {std::move(run)};
  if (fix->decision == Decision::Declined) return {Signal{res_err(fix->sid, run.n, "declined")}};
  if (fix->held) return {Signal{res_err(fix->sid, run.n, "busy")}};
  fix->held = Held{std::move(run.op), std::move(run.args), run.n};
  return {Signal{res_needs_approval(fix->sid, run.n)}, approval(fix->sid, run.n)};
}

Actions Core::fix_approve() {
  auto* fix = std::get_if<Fix>(&phase_);
  if (!fix || !fix->held) return {};
  Held held = std::move(*fix->held);
  fix->held.reset();
  fix->decision = Decision::Approved;
  return {approval(fix->sid, nullptr), Event{fix->sid, "approved", "fix"},
          Run{fix->sid, std::move(held.op), std::move(held.args), held.n}};
}

Actions Core::fix_decline() {
  auto* fix = std::get_if<Fix>(&phase_);
  if (!fix || !fix->held) return {};
  const std::uint64_t n = fix->held->n;
  fix->held.reset();
  fix->decision = Decision::Declined;
  return {approval(fix->sid, nullptr), Event{fix->sid, "declined", "fix"}, Signal{res_err(fix->sid, n, "declined")}};
}

Actions Core::tick_fix(Instant now, const Fix& fix) {
  if (now - fix.started >= fix.max) return finish("ended", "limit");
  if (at_least(now, fix.last_op, kFixIdle)) return finish("ended", "idle");
  return {};
}

Actions Core::finish_fix(Fix fix, std::string_view kind, std::string_view reason) {
  Actions actions;
  if (fix.held) actions.push_back(approval(fix.sid, nullptr));  // the held operation gets no result
  actions.push_back(Signal{object_of({{"t", "bye"}, {"sid", fix.sid}, {"reason", reason}})});
  actions.push_back(chat(fix.sid, "Support finished checking"));
  actions.push_back(Emit{"help-fix-ended", object_of({{"sid", fix.sid}, {"reason", reason}})});
  actions.push_back(Event{fix.sid, std::string(kind), std::string(reason)});
  return actions;
}

}  // namespace help_session
