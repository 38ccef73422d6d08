/*
 * Shared helpers for endpoint calls: they build paths and form text and reduce a call's outcome to
 * what the caller needs, be it success alone, a required value or one member.
 */
#include "endpoint.hpp"

#include "base/hex.hpp"

namespace api::endpoint {
namespace {

constexpr std::string_view kStudioPrefix = "/app/studio/v1";

bool kept_as_is(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string studio_path(std::string_view path) { return std::string(kStudioPrefix) + std::string(path); }

ApiError video_not_found() { return ApiError::local("not_found", "Video not found."); }

std::expected<void, ApiError> ignored(Outcome outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  return {};
}

std::expected<json::Value, ApiError> value(Outcome outcome) {
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  // Success without a JSON value counts as a bad response here, while ignored accepts it.
  if (!*outcome) return std::unexpected(bad_response());
  return std::move(**outcome);
}

// The pointer refers into the outcome, which must outlive it. Null covers an error, an absent
// value, a non-object and a missing key alike.
const json::Value* member(const Outcome& outcome, std::string_view key) {
  const json::Object* top = outcome && *outcome ? (*outcome)->if_object() : nullptr;
  if (!top) return nullptr;
  const json::Value* found = nullptr;
  for (const auto& entry : *top)
    if (entry.key == key) found = &entry.value;
  return found;
}

// Works byte by byte: "a b&c" becomes "a+b%26c", and a literal plus is escaped, so it stays
// distinct from a space.
std::string form_encode(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (kept_as_is(c))
      out += c;
    else if (c == ' ')
      out += '+';
    else
      base::append_percent_escape(out, static_cast<unsigned char>(c));
  }
  return out;
}

}  // namespace api::endpoint
