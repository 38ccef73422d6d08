#pragma once
// The in-memory ring of recent diagnostic-log lines that support reports draw on.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace support_state {

inline constexpr std::size_t kRingLines = 500;
inline constexpr std::size_t kLineChars = 2000;

// Keeps the message's first line (shortened at a blank to at most 2,000
// characters) in the ring, dropping the oldest beyond 500 lines. Never fails.
void tee(std::string_view message);

// Makes the ring a sink of base's log, so that it keeps every line of the
// diagnostic log; once per process, later calls do nothing.
void install_ring();

// The line `tee` would store for a message.
std::string ring_line(std::string_view message);

// A copy of the ring, oldest first.
std::vector<std::string> ring_snapshot();

// A copy of the ring's lines for which `keep` holds, oldest first; `keep`
// runs under the ring's lock, so it must be quick and must not log.
std::vector<std::string> ring_lines(bool (*keep)(std::string_view line));

}  // namespace support_state
