#include "phonecam_records/records.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace phonecam_records {
namespace {

constexpr std::size_t kSessionIdBytes = 32;
constexpr std::size_t kTypeChars = 8;
constexpr std::size_t kSdpChars = 16000;
constexpr std::size_t kCandidateChars = 1024;
constexpr std::size_t kMidChars = 16;
constexpr std::uint64_t kLastLineIndex = 9;

// The value when it is a text of at most `limit` characters.
std::optional<std::string> short_text(const json::Value* value, std::size_t limit) {
  const json::String* text = value ? value->if_string() : nullptr;
  if (!text || base::scalar_count(*text) > limit) return std::nullopt;
  return *text;
}

bool absent(const json::Value* value) { return !value || value->is_null(); }

}  // namespace

bool valid_session(std::string_view id) {
  return id.size() == kSessionIdBytes &&
         std::ranges::all_of(id, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

json::Value start_body(std::uint32_t lane, bool second) {
  json::Object body;
  if (lane != 0) body.set("lane", json::Value(static_cast<std::uint64_t>(lane)));
  if (second) body.set("second", json::Value(true));
  return body;
}

std::optional<json::Value> clean_msg(const json::Value& message) {
  const json::Object* object = message.if_object();
  const json::Value* type_value = object ? object->find("type") : nullptr;
  std::string type;
  if (!absent(type_value)) {
    auto text = short_text(type_value, kTypeChars);
    if (!text) return std::nullopt;
    type = std::move(*text);
  }
  json::Object out;
  out.set("type", json::Value(type));
  if (type == "offer" || type == "answer") {
    auto sdp = short_text(object->find("sdp"), kSdpChars);
    if (!sdp) return std::nullopt;
    out.set("sdp", json::Value(std::move(*sdp)));
    return out;
  }
  if (type == "ice") {
    auto candidate = short_text(object->find("candidate"), kCandidateChars);
    if (!candidate) return std::nullopt;
    out.set("candidate", json::Value(std::move(*candidate)));
    if (const json::Value* mid = object->find("sdpMid"); !absent(mid)) {
      auto text = short_text(mid, kMidChars);
      if (!text) return std::nullopt;
      out.set("sdpMid", json::Value(std::move(*text)));
    }
    if (const json::Value* index = object->find("sdpMLineIndex"); !absent(index)) {
      const auto* number = index->if_unsigned();
      if (!number || *number > kLastLineIndex) return std::nullopt;
      out.set("sdpMLineIndex", json::Value(*number));
    }
    return out;
  }
  if (type == "bye") return out;
  return std::nullopt;
}

std::optional<std::string> poll_note(std::string_view last_state, const Poll& poll) {
  if (poll.state == last_state && poll.msgs.empty()) return std::nullopt;
  std::string types;
  for (const Signal& signal : poll.msgs) {
    if (!types.empty()) types += ',';
    const json::Object* message = signal.msg.if_object();
    const json::Value* type = message ? message->find("type") : nullptr;
    const json::String* text = type ? type->if_string() : nullptr;
    types += text ? std::string_view(*text) : std::string_view("?");
  }
  return "phonecam poll state=" + poll.state + " phone=" + (poll.phone ? "true" : "false") + " msgs=[" + types + "]";
}

}  // namespace phonecam_records