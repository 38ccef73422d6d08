/*
 * Keeps one page call's body and reads its JSON arguments on first request. The parse, good or
 * bad, is stored in parsed_, so each argument decoded later reuses it and a broken body gives the
 * same fault every time. The object handed out points into that stored value and is valid only as
 * long as the Call.
 */
#include "router/call.hpp"

#include <utility>

#include "fault_member.hpp"
#include "json/error.hpp"
#include "json/parse.hpp"

namespace router {

Call::Call(std::string_view command, shell::Body body, std::string window, shell::App* app,
           const shell::StateRegistry* state)
    : command_(command), body_(std::move(body)), window_(std::move(window)), app_(app), state_(state) {}

std::expected<const json::Object*, BodyFault> Call::arguments() {
  if (!parsed_) {
    const auto* text = std::get_if<shell::JsonBody>(&body_);
    // A body with no JSON text reads as an empty object, so a command without required arguments
    // still runs.
    const std::string_view source = text && !text->text.empty() ? std::string_view(text->text) : "{}";
    // Outside text may hold half of a surrogate pair: it reads as U+FFFD, so
    // that no call is refused for it.
    auto value = json::parse(source, {json::KeyOrder::Document, json::DuplicateKeys::Keep,
                                      json::LoneSurrogates::Replace});
    if (value) {
      parsed_.emplace(std::move(*value));
    } else {
      const json::Error& error = value.error();
      auto member = detail::fault_member(source, detail::consumed_at(source, error.line, error.column));
      parsed_.emplace(std::unexpected(BodyFault{error.message, true, std::move(member)}));
    }
  }
  if (!*parsed_) return std::unexpected(parsed_->error());
  const json::Object* object = (*parsed_)->if_object();
  // A body such as [1] parses but has no members. The fault then names no member and is not marked
  // unparsed, so member() blames the key it was asked for.
  if (!object) return std::unexpected(BodyFault{json::invalid_type(json::describe(**parsed_), "a map"), false, std::nullopt});
  return object;
}

}  // namespace router
