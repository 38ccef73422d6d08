// The data channel of a running view session and remote control.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "elapsed.hpp"
#include "help_session/core.hpp"
#include "json/parse.hpp"
#include "json/write.hpp"
#include "message.hpp"

namespace help_session {
namespace {

constexpr std::array<std::string_view, 7> kDataTypes = {"hb", "bye", "key", "mouse", "wheel", "askctl", "grant"};

}  // namespace

Actions Core::data(Instant now, std::string_view text) {
  auto* live = std::get_if<Live>(&phase_);
  if (!live) return {};
  if (text.size() > kMaxDataBytes) return finish("ended", "protocol");
  const auto message = json::parse(text);
  const json::String* t = message ? text_member(*message, "t") : nullptr;
  if (!t || std::ranges::find(kDataTypes, t->view()) == kDataTypes.end()) return finish("ended", "protocol");
  if (*t == "hb") {
    live->last_hb = now;
    return {};
  }
  if (*t == "bye") return finish("ended", "bye");
  if (*t == "askctl") return askctl(now);
  if (*t == "grant") return grant(now, *message);
  // "key", "mouse" or "wheel": input only while control is on.
  if (!std::holds_alternative<ctl::On>(live->ctl)) return {};
  return {Input{*message}};
}

Actions Core::askctl(Instant now) {
  auto* live = std::get_if<Live>(&phase_);
  if (!live || !std::holds_alternative<ctl::None>(live->ctl) || !dialog_allowed(now))
    return {Log{"help: control request ignored"}};
  auto fresh = challenge(live->sid);
  if (!fresh) return {Log{"help: no randomness for a challenge"}};
  fresh->message.if_object()->set("kind", "control");
  live->ctl = ctl::Challenge{std::move(fresh->cn)};
  live->ctl_at = now;
  return {Send{json::to_text(fresh->message)}};
}

Actions Core::grant(Instant now, const json::Value& message) {
  auto* live = std::get_if<Live>(&phase_);
  if (!live) return {Log{"help: grant without a view"}};
  const auto* open = std::get_if<ctl::Challenge>(&live->ctl);
  if (!open) return {Log{"help: grant without a challenge"}};
  if (at_least(now, live->ctl_at, kChallengeLife)) return {Log{"help: grant after the challenge expired"}};
  Checked checked = check(help_proto::Kind::Control, message, live->sid, open->cn);
  if (std::holds_alternative<Ignored>(checked)) return {Log{"help: grant signature refused"}};
  const bool may_ask = dialog_allowed(now);
  live->ctl = ctl::None{};  // the challenge is used up, whatever follows
  if (const auto* refused = std::get_if<Refused>(&checked))
    return {Log{fmt::format("help: grant refused ({})", refused->field)}};
  const auto& payload = std::get<help_proto::Payload>(checked);
  if (payload.fp != live->fp) return {Log{"help: grant refused (fp)"}};
  if (payload.max == 0) return {Log{"help: grant refused (max)"}};
  if (!may_ask) return {Log{"help: grant refused (dialog cap)"}};
  live->ctl = ctl::Asked{std::min(Seconds(payload.max), kMaxControl)};
  live->ctl_at = now;
  dialogs_.push_back(now);
  return {Ask{}};
}

}  // namespace help_session
