#pragma once
// An endpoint method's outcome as one line of text, so that table rows can
// say what the answer became: the record written as JSON, or the error.
#include <expected>
#include <optional>
#include <string>

#include "api/api.hpp"
#include "json/write.hpp"
#include "json/write_record.hpp"

namespace api::testing {

// A session token of the right form.
inline constexpr const char* kSession = "0123456789abcdef0123456789abcdef";
// How an answer that cannot be read shows.
inline constexpr const char* kBadResponse = "error bad_response: Something went wrong. Please try again.";

inline std::string shown_error(const ApiError& error) { return "error " + error.code + ": " + error.message; }

inline std::string shown_value(const std::string& text) { return text; }
inline std::string shown_value(const json::Value& value) { return json::to_text(value); }
inline std::string shown_value(const std::optional<json::Value>& value) {
  return value ? json::to_text(*value) : "no json";
}
inline std::string shown_value(const BattlesVideos& battles) {
  json::Array videos;
  for (const Job& job : battles.videos) videos.push_back(json::to_value(job));
  return json::to_text(json::Value(std::move(videos))) + (battles.reconnect ? " reconnect" : "");
}
template <typename T>
std::string shown_value(const T& record) {
  return json::to_text(json::to_value(record));
}

template <typename T>
std::string shown(const std::expected<T, ApiError>& outcome) {
  if (!outcome) return shown_error(outcome.error());
  if constexpr (std::is_void_v<T>) return "ok";
  else return shown_value(*outcome);
}

}  // namespace api::testing
