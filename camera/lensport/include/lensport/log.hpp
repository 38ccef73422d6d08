#pragma once
// Log lines of the camera daemon: a level and a message, written by the
// program to standard error with a time stamp (or captured by tests).
#include <functional>
#include <string_view>

namespace lensport {

enum class LogLevel { info, error };
using LogFn = std::function<void(LogLevel, std::string_view)>;

// "2026-12-16T20:55:36.123Z info <message>" on standard error.
void log_to_stderr(LogLevel level, std::string_view message);

}  // namespace lensport
