// What the listener makes of an answer, and how long it waits after a failure.
#include <algorithm>
#include <limits>

#include "remote/listener.hpp"

namespace remote {

Next next_command(std::optional<std::uint64_t> cursor, const remote_records::Listen& answer) {
  if (!cursor || answer.reset) return {answer.seq, std::nullopt};
  Next next{std::max(*cursor, answer.seq), std::nullopt};
  for (const remote_records::Command& command : answer.commands) {
    next.cursor = std::max(next.cursor, command.seq);
    const bool runs = command.type == "play" || command.type == "stop";
    if (runs && command.seq > *cursor && (!next.command || command.seq >= next.command->seq)) next.command = command;
  }
  return next;
}

std::optional<std::uint64_t> stage_rev(std::optional<std::uint64_t> cursor, const remote_records::Listen& answer) {
  if (!cursor || answer.reset) return std::nullopt;
  std::optional<std::uint64_t> rev;
  for (const remote_records::Command& command : answer.commands)
    if (command.type == "stage" && command.seq > *cursor)
      rev = std::max(rev.value_or(0), command.rev.value_or(std::numeric_limits<std::uint64_t>::max()));
  return rev;
}

Duration retry_delay(std::uint32_t failures, std::optional<std::uint64_t> retry_after, Duration base, double jitter) {
  if (retry_after) return base * std::clamp<std::uint64_t>(*retry_after, 1, 4294967295);
  const std::uint32_t k = failures == 0 ? 0 : failures - 1;
  const double multiplier = k >= 5 ? 30.0 : std::min(30.0, static_cast<double>(1u << k));
  const double factor = jitter >= 0.5 ? std::min(jitter, 1.0) : 0.5;  // NaN too
  const std::chrono::duration<double> seconds = base * multiplier * factor;
  return std::chrono::duration_cast<Duration>(seconds);
}

double jitter_factor(std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  const auto nanos = since.count() < 0 ? 0 : std::chrono::nanoseconds(since).count() % 1000;
  return 0.5 + static_cast<double>(nanos) / 2000.0;
}

}  // namespace remote
