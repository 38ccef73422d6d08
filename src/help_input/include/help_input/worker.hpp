#pragma once
// The hand-off of input steps to the thread that plays them into the desktop.
#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "help_input/op.hpp"

namespace help_input {

class Worker {
 public:
  // The input thread: it receives steps until the queue closes, and may look
  // at `alive` to see a shutdown before the queue ends.
  using Body = std::function<void(base::Channel<Op>& steps, const std::atomic<bool>& alive)>;

  // Starts the input thread; the error tells why it could not start.
  static std::expected<Worker, std::string> start(Body body);

  Worker(Worker&&) = default;
  Worker& operator=(Worker&&) = delete;
  // Shuts the input thread down: clears the alive flag, closes the queue,
  // then waits for the thread. A panic of the thread ended only the thread.
  ~Worker();

  // Hands the steps over in order; dropped once the worker is shut.
  void send(const std::vector<Op>& steps);

 private:
  Worker(std::shared_ptr<base::Channel<Op>> queue, std::shared_ptr<std::atomic<bool>> alive, std::thread thread);

  std::shared_ptr<base::Channel<Op>> queue_;   // the sending end; empty once shut
  std::shared_ptr<std::atomic<bool>> alive_;
  std::thread thread_;
};

}  // namespace help_input
