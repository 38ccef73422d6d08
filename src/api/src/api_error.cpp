/*
 * Builds errors that arose on this side rather than from a server status, and renders an error as
 * JSON or as a debug line.
 */
#include "api/api_error.hpp"

#include <fmt/format.h>

#include "json/write.hpp"

namespace api {
namespace {

std::string quoted(const std::string& text) {
  std::string out;
  json::append_quoted(out, text);
  return out;
}

}  // namespace

// Status 0 marks an error with no HTTP status behind it, and no retry delay is set.
ApiError ApiError::local(std::string code, std::string message) {
  return ApiError{0, std::move(code), std::move(message), std::nullopt};
}

json::Value ApiError::to_value() const {
  json::Object object;
  object.set("status", status);
  object.set("code", code);
  object.set("message", message);
  // The key is left out when there is no delay, not written as null.
  if (retry_after) object.set("retryAfter", *retry_after);
  return json::Value(std::move(object));
}

std::string ApiError::to_json() const { return json::to_text(to_value()); }

// Doubled braces print as single ones; a delay of 5 shows as Some(5).
std::string ApiError::debug_text() const {
  return fmt::format("ApiError {{ status: {}, code: {}, message: {}, retry_after: {} }}", status, quoted(code),
                     quoted(message), retry_after ? fmt::format("Some({})", *retry_after) : "None");
}

ApiError bad_response() { return ApiError::local("bad_response", std::string(kTryAgainMessage)); }

}  // namespace api
