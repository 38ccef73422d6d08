#pragma once
// The camera daemon's log sink: it logs through base's log, and its program
// installs this sink to write each line to standard error with a time stamp.
#include <string_view>

#include "base/log.hpp"

namespace lensport {

// "2026-12-16T20:55:36.123Z info <message>" on standard error.
void log_to_stderr(base::LogLevel level, std::string_view message);

}  // namespace lensport
