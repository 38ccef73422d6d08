#pragma once
// The operator's command files in the scene's ".engine-cmd" folder: show
// director commands ("director.cmd"), effect triggers ("vfx.trigger") and an
// inner-light burst ("inner.burst"). Each is read only when its watch sees
// it change, and never written, locked or removed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/fx_forced.hpp"
#include "core/inner.hpp"
#include "render/detail/hot_reload.hpp"

namespace render::cine::drive {

inline constexpr std::string_view kCommandFolder = ".engine-cmd";
inline constexpr std::string_view kDirectorFile = "director.cmd";
inline constexpr std::string_view kTriggerFile = "vfx.trigger";
inline constexpr std::string_view kBurstFile = "inner.burst";
inline constexpr std::chrono::nanoseconds kCommandPoll{250'000'000};
// Only this many characters of a trigger file are read.
inline constexpr std::size_t kTriggerScalars = 4096;
// A command file larger than this is not read at all: far more than an
// operator types or a tool writes between two polls, and small enough that
// a director file of this size (some 20,000 commands) applies within a
// frame.
inline constexpr std::uint64_t kCommandFileCap = 256 * 1024;

// One watched file; its first stamp is taken when it is made, so a file that
// is already there is read only once it changes.
struct WatchedFile {
  std::filesystem::path path;
  hotreload::Watch watch;
};
WatchedFile watch_file(std::filesystem::path path);

// The file's text when its watch reports a change at `now`; nothing without
// the entry, without a change, or when the file cannot be read, holds more
// than kCommandFileCap bytes or is not UTF-8.
std::optional<std::string> changed_text(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now);

// The director file's text as one echo line: trimmed of Unicode white space,
// its lines joined with "; " (a carriage return stays in its line).
std::string director_echo(std::string_view text);

// Queues a changed director file's whole text after echoing it on `err` as
// "director.cmd: {}"; a file past kCommandFileCap is not read, and `err`
// says so on a "director.cmd: " line.
void poll_director(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now,
                   std::vector<std::string>& queue, std::ostream& err);

// Applies and empties the queue in order at `beat`; a rejected command's
// message goes to `err` on a line of its own and the rest still apply.
void apply_director_queue(std::vector<std::string>& queue, core::fx_channels::Forced& forced, float beat,
                          std::ostream& err);

// The names of a trigger file: its first 4096 characters split at Unicode
// white space and commas, empty pieces dropped.
std::vector<std::string> trigger_names(std::string_view text);

// A burst asked for by the inner-light file.
struct BurstAsk {
  float level = 0.0f;
  float seconds = 0.0f;
  friend bool operator==(const BurstAsk&, const BurstAsk&) = default;
};
// The first number among the white-space-separated words is the level, the
// next one the ramp time (else `default_seconds`); nothing without a number.
std::optional<BurstAsk> burst_ask(std::string_view text, float default_seconds);

// Appends a changed trigger file's names to `triggers`; looks at the file
// only while `wanted` (the effects have an emission or an item).
void poll_triggers(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now, bool wanted,
                   std::vector<std::string>& triggers);

// Sets `ramp` from a changed burst file; looks at the file only while
// `wanted` (the inner light shows with a strength above 0).
void poll_burst(std::optional<WatchedFile>& file, hotreload::Watch::Clock::time_point now, bool wanted,
                core::inner::BurstRamp& ramp, float default_seconds);

}  // namespace render::cine::drive
