#pragma once
// The diagnostic log "studio.log": one stamped line per event, rotated by size.
//
// It is one of base's log sinks: modules write through `base::log_info` and
// `base::log_error`, never to this module. The log never blocks the program on
// a failure: lines that cannot be written are dropped silently.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/owned_fd.hpp"

namespace crashlog {

inline constexpr std::uint64_t kRotateBytes = 5 * 1024 * 1024;
inline constexpr int kOlderFiles = 3;
inline constexpr std::chrono::seconds kHeartbeat{600};
inline constexpr std::string_view kMemorySummary = "mem unavailable";

// The words naming the machine on the start line ("os=", "arch="), which
// reports to support use as well.
inline constexpr std::string_view kOs = "linux";
#if defined(__x86_64__)
inline constexpr std::string_view kArch = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArch = "aarch64";
#else
inline constexpr std::string_view kArch = "unknown";
#endif

// One open log folder. Not thread-safe by itself: the process-wide log guards
// it with a lock.
class Log {
 public:
  // Opens or creates "studio.log" in `folder` for appending; nothing on failure.
  static std::optional<Log> open(const std::filesystem::path& folder);

  Log(Log&& other) noexcept;
  Log& operator=(Log&& other) noexcept;
  ~Log();

  // Stamps `message` with `now`, rotates first when the line would take the
  // file past 5 MiB, then appends it, after a line break when the file ends
  // inside a line.
  void append(std::string_view message, std::chrono::system_clock::time_point now);

  std::uint64_t size() const { return size_; }
  bool is_open() const { return static_cast<bool>(fd_); }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  Log(std::filesystem::path folder, base::OwnedFd fd, std::uint64_t size);
  void rotate();
  bool reopen();

  std::filesystem::path folder_;
  base::OwnedFd fd_;
  std::uint64_t size_ = 0;
  bool rotated_since_write_ = false;
  bool mid_line_ = false;  // the file ends inside a line (a short write)
};

// Opens the log in `folder` (created private to the user), makes it a sink of
// base's log, writes the start line, installs the panic hook and starts the
// heartbeat thread.
void start(const std::filesystem::path& folder, std::string_view version);

// Ends the heartbeat thread; call once before the process returns from main.
void stop();

// The time of the first `start`, for "time since start" readings.
std::optional<std::chrono::steady_clock::time_point> started_at();

// The open log's folder; none before `start` or when the log could not be
// opened. The current file in it is "studio.log".
std::optional<std::filesystem::path> open_folder();

// The page command `app_log`: logs a line that a page sent from `window`.
void app_log(std::string_view window, std::string_view text);

// The first `count` characters (not bytes) of UTF-8 text, as log lines cut texts.
std::string_view first_chars(std::string_view text, std::size_t count);

// The text `app_log` keeps of a page's line: the first 4,000 characters,
// without carriage returns.
std::string page_text(std::string_view text);

}  // namespace crashlog
