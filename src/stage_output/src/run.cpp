// Starting and ending renderer processes, and the two threads of each.
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "base/text.hpp"
#include "base/thread.hpp"
#include "reply.hpp"
#include "shared.hpp"

namespace stage_output {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kBattlePace = std::chrono::milliseconds(100);
constexpr std::size_t kReadBuffer = 8192;

bool write_line(int fd, const std::string& text) {
  std::string line = text + "\n";
  std::string_view rest = line;
  while (!rest.empty()) {
    // A pipe may take only part of the text, so the loop goes on with what is left. An interrupted
    // call wrote nothing and is tried again.
    const ssize_t written = ::write(fd, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void keep_thread(Shared& shared, std::expected<std::thread, std::string> thread) {
  if (!thread) return;
  std::lock_guard lock(shared.threads_lock);
  shared.threads.push_back(std::move(*thread));
}

// The end of a renderer's output: restart once per cycle unless the user
// closed the stage window, else give up.
void handle_end(Shared& shared, const std::shared_ptr<Shared>& owner, std::uint64_t run_number,
                bool closed_by_user) {
  std::lock_guard launch_lock(shared.launch_lock);
  {
    std::lock_guard lock(shared.state);
    // stop may have taken the run while this thread waited for launch_lock; it then does the
    // cleanup itself.
    if (!shared.run || shared.run->number != run_number) return;
    end_run(*shared.run);
    shared.run.reset();
    bool restarted = false;
    if (closed_by_user) {
      shared.restarted = true;
      shared.running = false;
    } else if (!shared.restarted) {
      // Set before the spawn, so a failed one uses up the restart too. In cycle 1 the first crash
      // restarts; the second gives up and moves the cycle to 2, so the next begin returns 3.
      shared.restarted = true;
      shared.running = false;
      restarted = spawn(owner).has_value();
      if (restarted) shared.starting = true;
    }
    if (!restarted) {
      // Give up: the output is idle, also when the renderer had reported ready.
      shared.active = false;
      ++shared.cycle;
      shared.running = false;
      shared.starting = false;
      shared.download.reset();
      // An error text the renderer reported earlier says more than the general one and stays.
      if (shared.message.empty() && !closed_by_user) shared.message = kStopped;
    }
  }
  shared.notify();
}

}  // namespace

std::expected<void, std::string> spawn(const std::shared_ptr<Shared>& shared) {
  if (!shared->launch) return std::unexpected(std::string("no sidecar"));
  auto child = base::spawn(shared->launch->program, shared->launch->args,
                           {base::Stdio::Pipe, base::Stdio::Pipe, base::Stdio::Pipe});
  if (!child) return std::unexpected(child.error());
  shared->renderer_log.follow(base::OwnedFd(child->take_stderr()));

  auto queue = std::make_shared<Queue>();
  // The settings line goes first. The caller holds state, so no later line can slip in ahead of
  // these.
  queue->send(Out{Out::Kind::Line, shared->last_settings});
  if (shared->last_battle) queue->send(Out{Out::Kind::Battle, *shared->last_battle});
  if (shared->last_now_playing) queue->send(Out{Out::Kind::Line, *shared->last_now_playing});

  const std::uint64_t number = ++shared->run_counter;
  const int in = child->take_stdin();
  const int out = child->take_stdout();
  keep_thread(*shared, base::spawn_thread("stage writer", [queue, in] { writer(queue, base::OwnedFd(in)); }));
  // The reader may get output before run is set below, but it needs state to act on a reply, and
  // the caller holds that until the new number is in place.
  keep_thread(*shared, base::spawn_thread("stage reader", [shared, out, number] { reader(shared, base::OwnedFd(out), number); }));
  shared->run = Run{std::move(queue), std::move(*child), number};
  return {};
}

void end_run(Run& run) {
  // wait blocks until the process is gone, so the kill comes first. Closing the queue lets the
  // writer thread finish.
  run.child.kill();
  run.child.wait();
  run.queue->close();
}

// Settings and now-playing lines go out at once, even past a waiting battle line. Battle lines are
// paced and only the newest one waits: of 1, 2 and 3 arriving together, 1 is written, 2 is
// replaced by 3, and 3 follows about 100 ms later.
void writer(std::shared_ptr<Queue> queue, base::OwnedFd fd) {
  std::optional<std::string> pending_battle;
  std::optional<Clock::time_point> last_battle_write;
  for (;;) {
    std::optional<Out> item;
    if (!pending_battle) {
      item = queue->recv();
      if (!item) break;  // closed and drained
    } else {
      // A battle line waits only after an earlier one was written, so last_battle_write is set
      // here. A due time already past is clamped to zero.
      const auto due = *last_battle_write + kBattlePace;
      item = queue->recv_timeout(std::max(due - Clock::now(), Clock::duration::zero()));
      // A plain timeout also gives no item, so the end of the queue is checked separately.
      if (!item && queue->closed() && queue->size() == 0) break;
    }
    if (item) {
      // A battle line still waiting at this point is dropped.
      if (item->kind == Out::Kind::Quit) {
        write_line(fd.get(), R"({"quit":true})");
        break;
      }
      if (item->kind == Out::Kind::Line) {
        if (!write_line(fd.get(), item->text)) break;
        continue;
      }
      pending_battle = std::move(item->text);
    }
    if (pending_battle && (!last_battle_write || Clock::now() - *last_battle_write >= kBattlePace)) {
      if (!write_line(fd.get(), *pending_battle)) break;
      last_battle_write = Clock::now();
      pending_battle.reset();
    }
  }
}

void reader(std::shared_ptr<Shared> shared, base::OwnedFd fd, std::uint64_t run_number) {
  bool closed_by_user = false;
  // False ends reading: the run is no longer attached, or the line is not
  // valid UTF-8, which counts as the end of the output.
  const auto handle_line = [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!base::is_valid_utf8(line)) return false;
    const auto reply = read_reply(line);
    if (!reply) return true;
    bool notify = false;
    {
      std::lock_guard lock(shared->state);
      if (!shared->run || shared->run->number != run_number) return false;
      if (reply->ready) {
        shared->running = true;
        shared->starting = false;
        notify = true;
      } else if (reply->error) {
        shared->message = *reply->error;
        notify = true;
      } else if (reply->closed_by_user) {
        // Only noted here; handle_end acts on it once the output ends.
        closed_by_user = true;
      }
    }
    if (notify) shared->notify();
    return true;
  };

  std::string pending;
  char buffer[kReadBuffer];
  for (bool reading = true; reading;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t start = 0;
    for (std::size_t end; reading && (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
      reading = handle_line(pending.substr(start, end - start));
    // Keeps an unfinished line for the next read: "ab", a newline and "cd" hand on "ab" and leave
    // "cd". Text without a newline when the output ends is not handled.
    pending.erase(0, start);
  }
  fd.reset();
  handle_end(*shared, shared, run_number, closed_by_user);
}

}  // namespace stage_output
