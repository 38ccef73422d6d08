#pragma once
// Reply lines on standard output: one compact JSON object per line, flushed at
// once, never interleaved between threads. Write errors lose the reply silently.
#include <string_view>

#include "json/value.hpp"

namespace scenewright {

void write_reply(const json::Value& reply);
void reply_error(std::string_view text);
void reply_ready();
void reply_closed_by_user();

}  // namespace scenewright
