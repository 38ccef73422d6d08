#pragma once
// SIGINT and SIGTERM (Control+C in a terminal, the session ending) end the
// studio through its event loop, so the exit teardown runs as for any other
// exit. The signal handler only writes a byte into a pipe; a watcher thread
// reads it and calls `on_signal`, which asks the application to exit.
#include <functional>
#include <thread>

#include "base/owned_fd.hpp"

namespace app {

class ExitSignals {
 public:
  // Installs the handlers and starts the watcher; without a pipe or a thread
  // the signals keep their default action.
  explicit ExitSignals(std::function<void()> on_signal);
  // Restores the default actions and joins the watcher.
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

 private:
  void watch();

  std::function<void()> on_signal_;
  base::OwnedFd read_fd_;
  // The signal handler writes to a copy of this number (it cannot reach the member).
  base::OwnedFd write_fd_;
  std::thread watcher_;
};

}  // namespace app
