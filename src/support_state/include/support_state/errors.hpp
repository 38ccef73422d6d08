#pragma once
// The error lines of the ring that a support report carries.
#include <string>
#include <string_view>
#include <vector>

namespace support_state {

inline constexpr std::size_t kReportErrors = 20;
inline constexpr std::size_t kErrorChars = 300;

// A line that begins with "panic ", "error " or "unhandledrejection ";
// a page's line ("page window=LABEL ...") is read from after its label.
bool is_error(std::string_view line);

// The last 20 error lines among `lines`, oldest first, each scrubbed and cut
// to 300 characters.
std::vector<std::string> pick(const std::vector<std::string>& lines);

// `pick` of the ring's error lines; the ring's lock is not held while they
// are scrubbed.
std::vector<std::string> errors();

}  // namespace support_state
