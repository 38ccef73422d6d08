#pragma once
// A log sink for programs whose standard error is their log (the camera
// daemon, the stage renderer): each line with a time stamp and its level.
#include <string_view>

#include "base/log.hpp"

namespace base {

// "2026-12-16T20:55:36.123Z info <message>" on standard error, written whole.
void log_to_stderr(LogLevel level, std::string_view message);

}  // namespace base
