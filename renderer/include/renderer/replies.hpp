#pragma once
// Reply lines on standard output: one compact JSON object per line, flushed at
// once, never interleaved between threads. Write errors lose the reply silently.
#include <string_view>

#include "json/value.hpp"

namespace renderer {

// The reply objects.
json::Value error_reply(std::string_view text);
json::Value ready_reply();
json::Value closed_by_user_reply();

void write_reply(const json::Value& reply);
void reply_error(std::string_view text);
void reply_ready();

}  // namespace renderer
