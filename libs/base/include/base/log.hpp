#pragma once
// The one logging mechanism: a line with a level, handed to the sinks the
// program installed (the diagnostic log, the support ring, a daemon's standard
// error). Modules log through it and never call the module behind a sink.
#include <cstdint>
#include <functional>
#include <string_view>

namespace base {

enum class LogLevel { info, error };
using LogSink = std::function<void(LogLevel, std::string_view)>;
using LogSinkId = std::uint64_t;

// Hands the line to every installed sink, oldest sink first. Safe from any
// thread, at any time of the process's life, and from inside a sink (which
// must then not log the same line again). Without sinks the line is dropped.
void log(LogLevel level, std::string_view line);
inline void log_info(std::string_view line) { log(LogLevel::info, line); }
inline void log_error(std::string_view line) { log(LogLevel::error, line); }

// Installs a sink until `remove_log_sink`. Once removal returns, no other
// thread is inside the sink or will enter it, so its captures may be freed; it
// waits for calls in progress, so a sink must not wait for a thread that is
// removing it. A sink may remove itself: its call on this thread runs on.
LogSinkId add_log_sink(LogSink sink);
void remove_log_sink(LogSinkId id);

// "info" or "error".
std::string_view log_level_text(LogLevel level);

}  // namespace base
