#include "help_app/wire.hpp"

#include <fmt/format.h>

#include "help_session/accept.hpp"
#include "json/path.hpp"

namespace help_app {
namespace {

const json::Value* member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  return object ? object->find(key) : nullptr;
}

std::optional<std::string> text_member(const json::Value& value, std::string_view key) {
  const json::Value* found = member(value, key);
  if (!found || !found->is_string()) return std::nullopt;
  return std::string(found->if_string()->view());
}

// A non-negative integer as the service writes sequence numbers.
std::optional<std::uint64_t> sequence(const json::Value* value) {
  if (!value) return std::nullopt;
  if (const auto* u = value->if_unsigned()) return *u;
  if (const auto* i = value->if_signed(); i && *i >= 0) return static_cast<std::uint64_t>(*i);
  return std::nullopt;
}

std::optional<help_session::Notice> notice_of(const json::Value& reply) {
  const json::Value* help = member(reply, "help");
  if (!help || !help->is_object()) return std::nullopt;
  auto sid = text_member(*help, "sid");
  auto kind = text_member(*help, "kind");
  if (!sid || !kind) return std::nullopt;
  return help_session::Notice{std::move(*sid), std::move(*kind)};
}

}  // namespace

help_proto::KeyLists key_lists(const std::optional<help_proto::PublicKey>& desk,
                               const std::optional<help_proto::PublicKey>& fix) {
  help_proto::KeyLists keys;
  if (desk) keys.desk.push_back(*desk);
  if (fix) keys.fix.push_back(*fix);
  return keys;
}

ReplyRead read_reply(const std::optional<json::Value>& reply, bool chat_open, std::string_view token,
                     help_proto::KeyLists keys) {
  ReplyRead read;
  read.ctx.desk_keys = std::move(keys.desk);
  read.ctx.fix_keys = std::move(keys.fix);
  read.ctx.chat_open = chat_open;
  if (!token.empty()) read.ctx.dev = help_session::dev_of(token);
  if (!reply) return read;
  read.ctx.remote_on = text_member(*reply, "remoteHelp") == "on";
  if (const json::Value* you = member(*reply, "you")) {
    auto uid = text_member(*you, "uid");
    if (uid && !uid->empty() && uid->size() <= 64) read.ctx.uid = std::move(*uid);
  }
  read.notice = notice_of(*reply);
  return read;
}

Picked messages(const json::Value& reply, std::uint64_t after) {
  Picked picked{{}, after};
  if (auto seq = sequence(member(reply, "seq"))) picked.after = std::max(picked.after, *seq);
  const json::Value* msgs = member(reply, "msgs");
  if (!msgs || !msgs->is_array()) return picked;
  for (const json::Value& element : *msgs->if_array()) {
    const auto seq = sequence(member(element, "seq"));
    if (!seq || *seq <= after) continue;
    picked.after = std::max(picked.after, *seq);
    const json::Value* message = member(element, "msg");
    if (message && message->is_object()) picked.messages.push_back(*message);
  }
  return picked;
}

std::string poll_path(std::string_view sid, std::uint64_t after) {
  return fmt::format("{}?sid={}&after={}&wait=25", kSignalPath, sid, after);
}

json::Value signal_body(const json::Value& message) {
  json::Object body;
  const json::Value* sid = member(message, "sid");
  body.set("sid", sid ? *sid : json::Value{});
  body.set("msg", message);
  return body;
}

json::Value event_body(std::string_view sid, std::string_view event, const std::optional<std::string>& reason) {
  json::Object body;
  body.set("sid", sid);
  body.set("event", event);
  if (reason) body.set("reason", *reason);
  return body;
}

std::optional<std::string> session_id(const help_session::Phase& phase) {
  return std::visit(
      [](const auto& state) -> std::optional<std::string> {
        if constexpr (requires { state.sid; }) return state.sid;
        else return std::nullopt;
      },
      phase);
}

}  // namespace help_app
