/*
 * Builds the whole line first, newline included, and hands it to stderr in one `fwrite`, so it is
 * not written in pieces.
 */
#include "lensport/log.hpp"

#include <chrono>
#include <cstdio>
#include <fmt/format.h>

#include "base/time.hpp"

namespace lensport {

void log_to_stderr(base::LogLevel level, std::string_view message) {
  const auto line = fmt::format("{} {} {}\n", base::iso8601_utc(std::chrono::system_clock::now()),
                                base::log_level_text(level), message);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace lensport
