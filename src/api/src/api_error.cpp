#include "api/api_error.hpp"

#include <fmt/format.h>

namespace api {
namespace {

// JSON string escaping; the same escapes serve the debug form's quoted texts.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
        else out += c;
    }
  }
  return out + "\"";
}

}  // namespace

ApiError ApiError::local(std::string code, std::string message) {
  return ApiError{0, std::move(code), std::move(message), std::nullopt};
}

std::string ApiError::to_json() const {
  std::string json = fmt::format(R"({{"status":{},"code":{},"message":{})", status, quoted(code), quoted(message));
  if (retry_after) json += fmt::format(R"(,"retryAfter":{})", *retry_after);
  return json + "}";
}

std::string ApiError::debug_text() const {
  return fmt::format("ApiError {{ status: {}, code: {}, message: {}, retry_after: {} }}", status, quoted(code),
                     quoted(message), retry_after ? fmt::format("Some({})", *retry_after) : "None");
}

}  // namespace api
