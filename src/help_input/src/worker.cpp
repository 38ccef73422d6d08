#include "help_input/worker.hpp"

#include "base/thread.hpp"

namespace help_input {

std::expected<Worker, std::string> Worker::start(Body body) {
  auto queue = std::make_shared<base::Channel<Op>>();
  auto alive = std::make_shared<std::atomic<bool>>(true);
  // base::spawn_thread ends only this thread on a panic, so the join below
  // never sees it.
  auto thread = base::spawn_thread("help-input", [queue, alive, body = std::move(body)] { body(*queue, *alive); });
  if (!thread) return std::unexpected(thread.error());
  return Worker(std::move(queue), std::move(alive), std::move(*thread));
}

Worker::Worker(std::shared_ptr<base::Channel<Op>> queue, std::shared_ptr<std::atomic<bool>> alive,
               std::thread thread)
    : queue_(std::move(queue)), alive_(std::move(alive)), thread_(std::move(thread)) {}

Worker::~Worker() {
  if (alive_) alive_->store(false);
  if (queue_) {
    queue_->close();
    queue_.reset();
  }
  if (thread_.joinable()) thread_.join();
}

void Worker::send(const std::vector<Op>& steps) {
  if (!queue_ || !alive_ || !alive_->load()) return;
  // A step the thread can no longer take is skipped; the rest still go.
  for (const Op& step : steps) queue_->send(step);
}

}  // namespace help_input
