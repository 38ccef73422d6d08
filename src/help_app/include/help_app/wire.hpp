#pragma once
// What remote support reads from and writes to the maker's web service, as
// pure functions: the state-report reply, the signal poll's answers and the
// bodies it posts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "help_proto/verify.hpp"
#include "help_session/core.hpp"
#include "json/value.hpp"

namespace help_app {

inline constexpr std::string_view kSignalPath = "/app/studio/v1/help/signal";
inline constexpr std::string_view kEventPath = "/app/studio/v1/help/event";
// The data-channel heartbeat.
inline constexpr std::string_view kHeartbeat = R"({"t":"hb"})";

// The desk list holds `desk` or nothing; the fix list `fix` or nothing.
help_proto::KeyLists key_lists(const std::optional<help_proto::PublicKey>& desk,
                               const std::optional<help_proto::PublicKey>& fix);

struct ReplyRead {
  help_session::Ctx ctx;
  std::optional<help_session::Notice> notice;
};

// The context and notice of a state-report reply (none when it had no JSON).
ReplyRead read_reply(const std::optional<json::Value>& reply, bool chat_open, std::string_view token,
                     help_proto::KeyLists keys);

struct Picked {
  std::vector<json::Value> messages;
  std::uint64_t after = 0;
};

// The messages of a poll answer newer than `after`, in the answer's order,
// and the new after value.
Picked messages(const json::Value& reply, std::uint64_t after);

// The poll request's path and query.
std::string poll_path(std::string_view sid, std::uint64_t after);

// {"sid", "msg"}: the message's own "sid" whatever its type, null without one.
json::Value signal_body(const json::Value& message);

json::Value event_body(std::string_view sid, std::string_view event, const std::optional<std::string>& reason);

// The session id of a phase; none in `Idle`.
std::optional<std::string> session_id(const help_session::Phase& phase);

}  // namespace help_app
