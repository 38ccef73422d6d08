/*
 * Sends the program's log lines to one process-wide file and adds lines for the start, the
 * heartbeat and panics. A line passes from `base::log_info` to the sink, which takes the lock,
 * stamps the time and appends. So `start` opens the log before it installs the sink and writes the
 * start line, and no code here may log while it holds the lock, which the sink needs too. `stop`
 * ends the heartbeat but leaves the log open for later lines.
 */
#include "crashlog/crashlog.hpp"

#include <unistd.h>

#include <fmt/format.h>

#include <mutex>
#include <thread>

#include "base/files.hpp"
#include "base/log.hpp"
#include "base/notify.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"

namespace crashlog {
namespace {

// Process-wide state, never destroyed: lines may be written while the process
// exits, from any thread.
struct Global {
  std::mutex mutex;
  std::optional<Log> log;
  std::optional<std::chrono::steady_clock::time_point> started_at;
  std::optional<base::LogSinkId> file_sink;
  base::Notify stop_heartbeat;
  std::thread heartbeat;
};

Global& global() {
  static auto* state = new Global();
  return *state;
}


void install_panic_hook() {
  // The hook calls the one it replaces, which is known only once `set_panic_hook` returns, so both
  // share a holder filled afterwards.
  auto previous = std::make_shared<base::PanicHook>();
  *previous = base::set_panic_hook([previous](const base::PanicInfo& info) {
    base::log_info(fmt::format("panic thread={} at={} message={}\n{}", info.thread, info.location, info.message,
                     info.backtrace));
    if (info.thread == "main") base::log_info("exit path=main-thread-panic code=101");
    if (*previous) (*previous)(info);
  });
}

void start_heartbeat() {
  auto& state = global();
  auto thread = base::spawn_thread("memlog", [&state] {
    while (!state.stop_heartbeat.wait(kHeartbeat)) base::log_info(kMemorySummary);
  });
  if (thread) state.heartbeat = std::move(*thread);
}

std::size_t utf8_prefix_bytes(std::string_view text, std::size_t chars) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. For 1 character of a
    // two-byte letter and "!", the loop counts byte 0, skips byte 1 and returns 2 at the "!".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen == chars) return i;
    ++seen;
  }
  return text.size();
}

// The log file as a sink of base's log, installed once.
void install_file_sink() {
  auto& state = global();
  std::lock_guard lock(state.mutex);
  if (state.file_sink) return;
  state.file_sink = base::add_log_sink([](base::LogLevel, std::string_view message) {
    auto& state = global();
    std::lock_guard lock(state.mutex);
    if (state.log) state.log->append(message, std::chrono::system_clock::now());
  });
}

}  // namespace

void start(const std::filesystem::path& folder, std::string_view version) {
  auto& state = global();
  {
    std::lock_guard lock(state.mutex);
    if (!state.started_at) state.started_at = std::chrono::steady_clock::now();
  }
  (void)base::create_private_dirs(folder);
  // When opening fails, a log from an earlier `start` stays in use; with none, the sink drops its
  // lines.
  if (auto opened = Log::open(folder)) {
    std::lock_guard lock(state.mutex);
    state.log = std::move(*opened);
  }
  install_file_sink();
  base::log_info(fmt::format("start version={} pid={} os={} arch={}", version, getpid(), kOs, kArch));
  install_panic_hook();
  if (!state.heartbeat.joinable()) start_heartbeat();
}

void stop() {
  auto& state = global();
  state.stop_heartbeat.notify();
  // The thread may not have started, and joining one that is not joinable throws.
  if (state.heartbeat.joinable()) state.heartbeat.join();
}


std::optional<std::chrono::steady_clock::time_point> started_at() {
  auto& state = global();
  std::lock_guard lock(state.mutex);
  return state.started_at;
}

std::optional<std::filesystem::path> open_folder() {
  auto& state = global();
  std::lock_guard lock(state.mutex);
  if (!state.log) return std::nullopt;
  return state.log->folder();
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  return text.substr(0, utf8_prefix_bytes(text, count));
}

std::string page_text(std::string_view text) {
  std::string kept;
  for (char c : first_chars(text, 4000))
    if (c != '\r') kept += c;
  return kept;
}

void app_log(std::string_view window, std::string_view text) {
  base::log_info(fmt::format("page window={} {}", window, page_text(text)));
}

}  // namespace crashlog
