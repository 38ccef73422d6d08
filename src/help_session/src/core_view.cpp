// Notices, challenges and view sessions; the parts every phase shares.
#include <algorithm>

#include <fmt/format.h>

#include "elapsed.hpp"
#include "help_session/core.hpp"
#include "message.hpp"
#include "sdp.hpp"

namespace help_session {
namespace {

bool is_session_id(std::string_view sid) {
  auto lower_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  return sid.size() == 32 && std::ranges::all_of(sid, lower_hex);
}

}  // namespace

bool Core::dialog_allowed(Instant now) {
  std::erase_if(dialogs_, [&](Instant opened) { return at_least(now, opened, kDialogWindow); });
  const bool quiet = quiet_until_ && now < *quiet_until_;
  return !quiet && dialogs_.size() < kDialogCap;
}

bool Core::account_changed(const Ctx& next) const {
  if (const auto* asking = std::get_if<Asking>(&phase_)) return next.uid != asking->uid;
  if (const auto* live = std::get_if<Live>(&phase_)) return next.uid != live->uid;
  if (const auto* fix = std::get_if<Fix>(&phase_)) return next.uid != fix->uid || next.dev != fix->dev;
  if (std::holds_alternative<Challenged>(phase_)) return !next.uid;
  return false;
}

Actions Core::heartbeat(Instant now, Ctx ctx, const std::optional<Notice>& notice) {
  const bool changed = account_changed(ctx);
  ctx_ = std::move(ctx);
  const bool no_keys = ctx_.desk_keys.empty() && ctx_.fix_keys.empty();
  if (!ctx_.remote_on || no_keys || !ctx_.uid || !ctx_.dev) return finish("ended", "off");
  if (!ctx_.chat_open) return finish("ended", "chat");
  if (changed) return finish("ended", "account");
  if (!notice) return {};
  if (notice->kind != "fix" && notice->kind != "view") return {Log{"help: notice ignored in this state"}};
  const bool fix = notice->kind == "fix";
  if (!is_session_id(notice->sid)) return {};
  if ((fix ? ctx_.fix_keys : ctx_.desk_keys).empty()) return {};
  if (!fix && !dialog_allowed(now)) return {};
  const auto* challenged = std::get_if<Challenged>(&phase_);
  if (!challenged && !std::holds_alternative<Idle>(phase_)) return {Log{"help: notice ignored in this state"}};
  if (challenged && !at_least(now, challenged->at, kChallengeLife)) return {};
  auto fresh = challenge(notice->sid);
  if (!fresh) return {Log{"help: no randomness for a challenge"}};
  phase_ = Challenged{notice->sid, std::move(fresh->cn), now, fix};
  return {Signal{std::move(fresh->message)}};
}

Actions Core::signal(Instant now, const json::Value& message) {
  const json::String* t = text_member(message, "t");
  if (!t) return {};
  if (*t == "offer") return offer(now, message);
  if (*t == "ice") return ice(message);
  if (*t == "bye") return std::holds_alternative<Idle>(phase_) ? Actions{} : finish("ended", "bye");
  if (*t == "fix") return fix_offer(now, message);
  if (*t == "op") return op(now, message);
  return {};
}

Actions Core::ice(const json::Value& message) {
  const json::Value* candidate = member(message, "candidate");
  if (!candidate) return {};
  if (std::holds_alternative<Live>(phase_)) return {Ice{*candidate}};
  if (auto* asking = std::get_if<Asking>(&phase_); asking && asking->ice.size() < kMaxQueuedIce)
    asking->ice.push_back(*candidate);
  return {};
}

std::expected<Core::Offered, Actions> Core::take_offer(Instant now, const json::Value& message,
                                                       help_proto::Kind kind) {
  const std::string_view what = kind == help_proto::Kind::Fix ? "fix" : "offer";
  auto refuse_with = [&](std::string_view why) {
    return std::unexpected(Actions{Log{fmt::format("help: {} {}", what, why)}});
  };
  const auto* challenged = std::get_if<Challenged>(&phase_);
  if (!challenged || challenged->fix != (kind == help_proto::Kind::Fix)) return refuse_with("without a challenge");
  if (at_least(now, challenged->at, kChallengeLife)) return refuse_with("after the challenge expired");
  const std::string sid = challenged->sid;
  Checked checked = check(kind, message, sid, challenged->cn);
  if (std::holds_alternative<Ignored>(checked)) return refuse_with("signature refused");
  phase_ = Idle{};  // the challenge is used up, whatever follows
  if (const auto* refused = std::get_if<Refused>(&checked))
    return refuse_with(fmt::format("refused ({})", refused->field));
  return Offered{sid, std::move(std::get<help_proto::Payload>(checked))};
}

Actions Core::offer(Instant now, const json::Value& message) {
  auto offered = take_offer(now, message, help_proto::Kind::View);
  if (!offered) return std::move(offered.error());
  const help_proto::Payload& payload = offered->payload;
  const json::String* sdp_text = text_member(message, "sdp");
  const std::string sdp = sdp_text ? std::string(*sdp_text) : std::string();
  if (!sdp_fingerprint_matches(sdp, payload.fp)) return {Log{"help: offer refused (sdp fingerprint)"}};
  if (payload.max == 0) return {Log{"help: offer refused (max)"}};
  if (!dialog_allowed(now)) return {Log{"help: offer refused (dialog cap)"}};
  dialogs_.push_back(now);
  phase_ = Asking{offered->sid, payload.fp, payload.uid, sdp, {}, std::min(Seconds(payload.max), kMaxView), now};
  return {Ask{}};
}

Actions Core::approve(Instant now) {
  if (auto* asking = std::get_if<Asking>(&phase_)) {
    Asking offer = std::move(*asking);
    phase_ = Live{offer.sid, offer.fp, offer.uid, ctl::None{}, now, offer.max, now, now};
    Actions actions{CloseAsk{}, Event{offer.sid, "approved", std::nullopt}, Bar{}, Media{offer.sdp, offer.fp}};
    for (json::Value& candidate : offer.ice) actions.push_back(Ice{std::move(candidate)});
    return actions;
  }
  auto* live = std::get_if<Live>(&phase_);
  if (!live) return {};
  const auto* asked = std::get_if<ctl::Asked>(&live->ctl);
  if (!asked) return {};
  live->ctl = ctl::On{asked->max};
  live->ctl_at = now;
  return {CloseAsk{}, Event{live->sid, "approved", "control"}, Bar{}, StartInput{}};
}

Actions Core::refuse(Instant now, std::string_view reason, bool cool_down) {
  std::string sid;
  std::string said(reason);
  if (auto* asking = std::get_if<Asking>(&phase_)) {
    sid = asking->sid;
    phase_ = Idle{};
  } else if (auto* live = std::get_if<Live>(&phase_); live && std::holds_alternative<ctl::Asked>(live->ctl)) {
    sid = live->sid;
    live->ctl = ctl::None{};
    if (said == "no") said = "control";
  } else {
    return {};
  }
  if (cool_down) quiet_until_ = now + kQuietTime;
  return {CloseAsk{}, Event{std::move(sid), "declined", std::move(said)}};
}

Actions Core::tick(Instant now) {
  if (const auto* challenged = std::get_if<Challenged>(&phase_)) {
    if (!at_least(now, challenged->at, kChallengeLife)) return {};
    phase_ = Idle{};
    return {Log{"help: challenge expired"}};
  }
  if (const auto* asking = std::get_if<Asking>(&phase_))
    return at_least(now, asking->at, kQuestionLife) ? refuse(now, "timeout", false) : Actions{};
  if (auto* live = std::get_if<Live>(&phase_)) return tick_live(now, *live);
  if (const auto* fix = std::get_if<Fix>(&phase_)) return tick_fix(now, *fix);
  return {};
}

Actions Core::tick_live(Instant now, Live& live) {
  if (at_least(now, live.last_hb, kHeartbeatSilence)) return finish("ended", "heartbeat");
  if (now - live.started >= live.max) return finish("ended", "limit");
  if (std::holds_alternative<ctl::Challenge>(live.ctl) && at_least(now, live.ctl_at, kChallengeLife)) {
    live.ctl = ctl::None{};
    return {};
  }
  if (std::holds_alternative<ctl::Asked>(live.ctl) && at_least(now, live.ctl_at, kQuestionLife))
    return refuse(now, "timeout", false);
  if (const auto* on = std::get_if<ctl::On>(&live.ctl); on && now - live.ctl_at >= on->max) {
    live.ctl = ctl::None{};
    return {StopInput{}, Bar{}, Log{"help: control limit reached"}};
  }
  return {};
}

Actions Core::finish(std::string_view kind, std::string_view reason) {
  Phase ended = std::exchange(phase_, Idle{});
  auto event_for = [&](std::string sid) { return Event{std::move(sid), std::string(kind), std::string(reason)}; };
  if (const auto* challenged = std::get_if<Challenged>(&ended)) return {event_for(challenged->sid)};
  if (const auto* asking = std::get_if<Asking>(&ended)) return {CloseAsk{}, event_for(asking->sid)};
  if (const auto* live = std::get_if<Live>(&ended)) {
    Actions actions{StopMedia{}, StopInput{}, CloseBar{}};
    if (std::holds_alternative<ctl::Asked>(live->ctl)) actions.push_back(CloseAsk{});
    actions.push_back(event_for(live->sid));
    return actions;
  }
  if (auto* fix = std::get_if<Fix>(&ended)) return finish_fix(std::move(*fix), kind, reason);
  return {};
}

bool Core::media_started(Instant now) {
  Live* live = std::get_if<Live>(&phase_);
  if (!live) return false;
  live->started = now;
  live->last_hb = now;
  return true;
}

}  // namespace help_session
