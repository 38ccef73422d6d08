#pragma once
// Time stamps in the one text form every log and file name uses.
#include <chrono>
#include <cstdint>
#include <string>

namespace base {

// "2026-12-15T20:55:36.123Z": proleptic Gregorian UTC with milliseconds.
// Instants before 1970 stamp as 1970-01-01T00:00:00.000Z.
std::string iso8601_utc(std::chrono::system_clock::time_point instant);

// The same from seconds and nanoseconds since 1970-01-01 00:00:00 UTC.
std::string iso8601_utc(std::int64_t seconds, std::uint32_t nanoseconds);

}  // namespace base
