#pragma once
// The one error value that reaches the front end: a stable machine code the
// pages branch on, and a message they show unchanged.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace api {

struct ApiError {
  std::uint16_t status = 0;  // the web service's HTTP status; 0 for errors made here
  std::string code;
  std::string message;
  std::optional<std::uint64_t> retry_after;  // seconds; only from the web service

  // An error found by the application itself.
  static ApiError local(std::string code, std::string message);

  // {"status":…,"code":…,"message":…[,"retryAfter":…]} in that key order.
  json::Value to_value() const;
  std::string to_json() const;

  // ApiError { status: 0, code: "cache", message: "…", retry_after: None }
  std::string debug_text() const;

  bool operator==(const ApiError&) const = default;
};

// The message of the failures that the user can only try again.
inline constexpr std::string_view kTryAgainMessage = "Something went wrong. Please try again.";

// "bad_response": an answer of the web service without the JSON, key or
// record that is needed, or one that fails its checks.
ApiError bad_response();

}  // namespace api
