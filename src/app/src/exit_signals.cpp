#include "app/exit_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/thread.hpp"

namespace app {
namespace {

constexpr char kSignalled = 's';
constexpr char kStop = 'q';

std::atomic<int> g_write_fd{-1};

extern "C" void on_exit_signal(int) {
  const int saved = errno;
  const int fd = g_write_fd.load();
  if (fd >= 0) (void)!::write(fd, &kSignalled, 1);
  errno = saved;
}

void set_action(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

ExitSignals::ExitSignals(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  read_fd_.reset(fds[0]);
  write_fd_.reset(fds[1]);
  auto thread = base::spawn_thread("exit-signals", [this] { watch(); });
  if (!thread) {
    read_fd_.reset();
    write_fd_.reset();
    return;
  }
  g_write_fd.store(write_fd_.get());
  watcher_ = std::move(*thread);
  set_action(on_exit_signal);
}

ExitSignals::~ExitSignals() {
  if (!watcher_.joinable()) return;
  set_action(SIG_DFL);
  g_write_fd.store(-1);
  (void)!::write(write_fd_.get(), &kStop, 1);
  watcher_.join();
}

void ExitSignals::watch() {
  for (;;) {
    char byte = 0;
    const ssize_t got = ::read(read_fd_.get(), &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || byte == kStop) return;
    on_signal_();
  }
}

}  // namespace app
