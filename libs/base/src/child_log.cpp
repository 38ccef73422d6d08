/*
 * Reads the log lines of child processes from their descriptors on one background thread and hands
 * each to the sink with a level and the child's name. `follow` starts the thread on first use and
 * queues the descriptor under the lock; a write to the eventfd then gets `run` out of `poll` to
 * collect it. `stop` ends the thread over the same eventfd.
 */
#include "base/child_log.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "base/thread.hpp"

namespace base {
namespace {

// A line longer than this is passed on in pieces.
constexpr std::size_t kMaxLine = 4096;

struct Stream {
  OwnedFd fd;
  std::string pending;  // the start of a line not yet ended
};

}  // namespace

// A line of the form "<stamp ending in Z> info|error <message>" keeps its level and loses its
// stamp: for the name "db", "2026-12-15T20:55:36.123Z info ready" becomes info "db: ready".
// Another level word, or no such stamp, makes it an error with the whole line kept.
std::pair<LogLevel, std::string> child_line(std::string_view name, std::string_view line) {
  const std::string prefix = std::string(name) + ": ";
  const auto stamp_end = line.find(' ');
  const auto level_end = stamp_end == std::string_view::npos ? stamp_end : line.find(' ', stamp_end + 1);
  if (level_end != std::string_view::npos && line.substr(0, stamp_end).ends_with('Z')) {
    const auto level = line.substr(stamp_end + 1, level_end - stamp_end - 1);
    const auto message = std::string(line.substr(level_end + 1));
    if (level == "info") return {LogLevel::info, prefix + message};
    if (level == "error") return {LogLevel::error, prefix + message};
  }
  return {LogLevel::error, prefix + std::string(line)};
}

void ChildLog::follow(OwnedFd fd) {
  std::lock_guard guard(lock_);
  if (!thread_.joinable()) {
    // Without a thread the child's lines are not read: its stderr ends here.
    wake_ = OwnedFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_) return;
    stopping_ = false;
    auto thread = spawn_thread(name_ + "-log", [this] { run(); });
    if (!thread) return;
    thread_ = std::move(*thread);
  }
  added_.push_back(std::move(fd));
  const std::uint64_t one = 1;
  [[maybe_unused]] auto woken = ::write(wake_.get(), &one, sizeof one);
}

// The thread is moved out under the lock but joined without it, because `run` takes the same lock
// before it can see `stopping_`. Text not yet passed on by then is dropped.
void ChildLog::stop() {
  std::thread thread;
  {
    std::lock_guard guard(lock_);
    if (!thread_.joinable()) return;
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto woken = ::write(wake_.get(), &one, sizeof one);
    thread = std::move(thread_);
  }
  thread.join();
  std::lock_guard guard(lock_);
  added_.clear();
}

void ChildLog::run() {
  std::vector<Stream> streams;
  auto pass_on = [&](std::string_view line) {
    if (line.empty()) return;
    const auto [level, message] = child_line(name_, line);
    sink_(level, message);
  };
  while (true) {
    std::vector<pollfd> fds{{wake_.get(), POLLIN, 0}};
    for (const auto& stream : streams) fds.push_back({stream.fd.get(), POLLIN, 0});
    if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
    if (fds[0].revents) {
      std::uint64_t count = 0;
      [[maybe_unused]] auto drained = ::read(wake_.get(), &count, sizeof count);
      std::lock_guard guard(lock_);
      if (stopping_) return;
      for (auto& fd : added_) streams.push_back(Stream{std::move(fd), {}});
      added_.clear();
    }
    // Goes from the last stream to the first, so that erasing one leaves the indexes still to
    // visit in step with `fds`. Streams added just above lie past the polled ones and wait for the
    // next round.
    for (std::size_t i = fds.size() - 1; i >= 1; --i) {
      if (!fds[i].revents) continue;
      auto& stream = streams[i - 1];
      char buffer[kMaxLine];
      const ssize_t got = ::read(stream.fd.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got > 0) {
        stream.pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = stream.pending.find('\n')) != std::string::npos;) {
          pass_on(std::string_view(stream.pending).substr(0, end));
          stream.pending.erase(0, end + 1);
        }
        // Bounds the memory held for a child that writes no newline.
        if (stream.pending.size() >= kMaxLine) pass_on(std::exchange(stream.pending, {}));
        continue;
      }
      // The child ended (or closed its standard error).
      pass_on(stream.pending);
      streams.erase(streams.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
  }
}

}  // namespace base
