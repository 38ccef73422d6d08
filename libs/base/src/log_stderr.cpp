/*
 * Writes a log line to stderr as time, level and message, formatted whole before a single write
 * call.
 */
#include "base/log_stderr.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

#include "base/time.hpp"

namespace base {

void log_to_stderr(LogLevel level, std::string_view message) {
  const auto line = fmt::format("{} {} {}\n", iso8601_utc(std::chrono::system_clock::now()), log_level_text(level), message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace base
