#pragma once
// Reading an answer of the web service: its JSON value, or the ApiError that
// the front end shows.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "api/api_error.hpp"
#include "api/http.hpp"
#include "base/retry_after.hpp"
#include "json/value.hpp"

namespace api {

// The answer's JSON value (none when the body is empty or not JSON, which is
// no error) for a 2xx status, else `error_from`. The value keeps document
// order and repeated keys; each record reader applies its own rule to them.
// A reply whose body broke off reads as an empty body. `reply` must have a
// head (its ending is neither NoAnswer nor Refused).
std::expected<std::optional<json::Value>, ApiError> answer(const http::Reply& reply);

// The error of an answer with a failure status.
ApiError error_from(std::uint16_t status, const std::optional<json::Value>& body,
                    std::optional<std::uint64_t> retry_seconds);

// A Retry-After value in whole seconds, read as it comes (no trimming).
using base::retry_after_seconds;

// The body as UTF-8: a byte-order mark decides the encoding (and is
// dropped), else the "charset" of `content_type` when it is known, else
// UTF-8. Bytes that do not decode become U+FFFD.
std::string decode_body(std::string_view bytes, std::optional<std::string_view> content_type);

}  // namespace api
