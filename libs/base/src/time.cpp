/*
 * Formats an instant as UTC text with milliseconds, such as 1970-01-01T00:00:00.000Z. The
 * time_point form splits into seconds and nanoseconds and passes them to the other, which works
 * out the date with integer arithmetic alone.
 */
#include "base/time.hpp"

#include <fmt/format.h>

namespace base {
namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

// Days since 1970-01-01 to a civil date: eras of 400 years (146097 days)
// starting on 1 March of year 0, months counted from March.
CivilDate civil_from_days(std::int64_t days) {
  // Moves day 0 from 1970-01-01 to 0000-03-01. Day 0 becomes 719468: era 4, day_of_era 135080,
  // year_of_era 369, day_of_year 306, month_index 10, hence 1 January, and 369 + 1600 + 1 = 1970.
  days += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down and keep
  // day_of_era within 0 to 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<unsigned>(days - era * 146097);
  const unsigned year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Five months from March span 153 days, which this line and the next use to place the month
  // without a table.
  const unsigned month_index = (5 * day_of_year + 2) / 153;
  const unsigned day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const unsigned month = month_index < 10 ? month_index + 3 : month_index - 9;
  // January and February close a year that began in March, so they belong to the next civil year.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

}  // namespace

std::string iso8601_utc(std::int64_t seconds, std::uint32_t nanoseconds) {
  // Instants before 1970 are clamped to the epoch, which also keeps the remainders below from
  // going negative.
  if (seconds < 0) {
    seconds = 0;
    nanoseconds = 0;
  }
  const CivilDate date = civil_from_days(seconds / 86400);
  const std::int64_t of_day = seconds % 86400;
  // The fraction is cut, not rounded: 999999999 nanoseconds print as .999, so the seconds never
  // carry.
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", date.year, date.month, date.day, of_day / 3600,
                     (of_day / 60) % 60, of_day % 60, nanoseconds / 1000000);
}

std::string iso8601_utc(std::chrono::system_clock::time_point instant) {
  const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(instant.time_since_epoch()).count();
  if (since < 0) return iso8601_utc(0, 0);
  return iso8601_utc(since / 1000000000, static_cast<std::uint32_t>(since % 1000000000));
}

}  // namespace base
