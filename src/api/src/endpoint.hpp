#pragma once
// What the endpoint methods share: the two path prefixes, the answer error,
// bodies built key by key, and reading an answer into a record.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "api/api_error.hpp"
#include "json/read.hpp"
#include "json/value.hpp"

namespace api::endpoint {

using Outcome = std::expected<std::optional<json::Value>, ApiError>;

std::string studio_path(std::string_view path);

// "not_found" / "Video not found.": a job id that fails its rule.
ApiError video_not_found();

// A JSON object of the given members in the given order (built outside the
// coroutines: g++ 12 cannot keep an initializer list in a coroutine frame).
template <typename... Values>
json::Value object(std::pair<const char*, Values>... members) {
  json::Object body;
  (body.set(members.first, json::Value(std::move(members.second))), ...);
  return body;
}

// Any success, with or without JSON.
std::expected<void, ApiError> ignored(Outcome outcome);

// The answer's JSON value; an answer without JSON is the answer error.
std::expected<json::Value, ApiError> value(Outcome outcome);

// The last member `key` of the answer's object, when there is one.
const json::Value* member(const Outcome& outcome, std::string_view key);

// The answer (or the value given) read as a T; a value that does not read is
// the answer error.
template <typename T>
std::expected<T, ApiError> read(const json::Value* value) {
  if (!value) return std::unexpected(bad_response());
  auto record = json::read<T>(*value);
  if (!record) return std::unexpected(bad_response());
  return std::move(*record);
}

template <typename T>
std::expected<T, ApiError> record(Outcome outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return read<T>(*outcome ? &**outcome : nullptr);
}

// The member `key` of the answer read as a T.
template <typename T>
std::expected<T, ApiError> member_record(Outcome outcome, std::string_view key) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return read<T>(member(outcome, key));
}

// The form encoding of a query value: letters, digits and "*-._" as they
// are, a space as "+", every other byte as "%" and two upper-case hex digits.
std::string form_encode(std::string_view text);

}  // namespace api::endpoint
