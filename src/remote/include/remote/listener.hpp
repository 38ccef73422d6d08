#pragma once
// The remote listener: one task that long-polls the web service's remote
// channel, runs the newest "play" or "stop" command of each answer through
// its output, reports a play that failed, and has the stage settings
// refreshed when the service holds a newer revision. It ends when stopped,
// when the token is gone, and when the service refuses the token (401, 403);
// other failures are retried after a growing delay.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "library/library.hpp"
#include "remote/output.hpp"
#include "remote/remote.hpp"
#include "remote_records/records.hpp"

namespace shell {
class App;
}

namespace remote {

using Duration = std::chrono::steady_clock::duration;
using Done = std::expected<void, std::string>;

// The listener's working set, made once when its task starts.
struct Listener {
  Duration base = std::chrono::seconds(1);  // the unit of the retry delay
  std::shared_ptr<library::Zovuzo> studio;
  std::shared_ptr<Output> output;
  std::filesystem::path clips;
  std::shared_ptr<std::atomic<bool>> connected;
  std::shared_ptr<PlayingSlot> playing;
  std::uint32_t wait = 25;  // seconds the service may hold a listen request
  boost::asio::any_io_executor blocking;  // where the token store's calls run
  // Sleeps out a retry delay, and the delay's jitter factor; tests hold both.
  std::function<boost::asio::awaitable<void>(Duration)> sleep;
  std::function<double()> jitter;

  // Runs one command; a failure is the message for the log line.
  boost::asio::awaitable<Done> handle(std::string token, remote_records::Command command);
  // Brings the clip of `job_id` into the cache and plays it (camera mode).
  boost::asio::awaitable<Done> play(std::string token, std::string job_id, std::uint64_t seq);
};

struct Next {
  std::uint64_t cursor = 0;
  std::optional<remote_records::Command> command;
};

// The new cursor and the one "play" or "stop" to run: the first answer and a
// reset only move the cursor; otherwise the command of the greatest "seq"
// above the cursor (the last of equals) wins and every other is skipped.
Next next_command(std::optional<std::uint64_t> cursor, const remote_records::Listen& answer);

// The greatest revision of the "stage" commands above the cursor (one
// without "rev" counts as the greatest possible); none on a first answer or
// a reset.
std::optional<std::uint64_t> stage_rev(std::optional<std::uint64_t> cursor, const remote_records::Listen& answer);

// The wait before the next listen request after `failures` failures in a
// row: the service's retry-after (0 taken as 1) in `base` units, else `base`
// times 1, 2, 4 … capped at 30, times the jitter factor (kept in 0.5 to 1).
Duration retry_delay(std::uint32_t failures, std::optional<std::uint64_t> retry_after, Duration base, double jitter);

// 0.5 + n / 2000 with n the wall clock's nanoseconds modulo 1000 (0 before
// the epoch): a factor in [0.5, 0.9995] that differs between studios.
double jitter_factor(std::chrono::system_clock::time_point now);

// The listener's loop, from its first request to its end; `stop` is the
// receiving end of its stop channel, closed when the loop ends.
boost::asio::awaitable<void> listen(std::shared_ptr<Listener> listener, std::shared_ptr<StopChannel> stop);

// The listener of the running studio: its clips folder (none: it ends at
// once), the studio state and the studio's output, then `listen`.
boost::asio::awaitable<void> run(shell::App& app, std::shared_ptr<std::atomic<bool>> connected,
                                 std::shared_ptr<PlayingSlot> playing, std::shared_ptr<StopChannel> stop);

}  // namespace remote
