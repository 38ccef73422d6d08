/*
 * Runs a Runner on its own thread and ends it within a bounded wait. The service and the runner
 * share one Guarded state, a stop source and a future that becomes ready when the thread's body is
 * over. stop() asks, waits up to kStopWait and sets a late thread aside; the destructor joins
 * whatever is left, without a limit.
 */
#include "streamdeck/service.hpp"

#include "base/thread.hpp"

namespace streamdeck {

DeckService::DeckService() : DeckService(std::make_shared<Guarded>()) {}

DeckService::DeckService(std::shared_ptr<Guarded> shared) : shared_(std::move(shared)) {}

std::shared_ptr<DeckService> DeckService::start_runner(RunnerParts parts) {
  if (!parts.shared) parts.shared = std::make_shared<Guarded>();
  auto service = std::shared_ptr<DeckService>(new DeckService(parts.shared));
  auto runner = std::make_shared<Runner>(std::move(parts));
  // A body that ends without reaching the end (a panic) drops the promise,
  // which makes the future ready too.
  auto finished = std::make_shared<std::promise<void>>();
  service->finished_ = finished->get_future();
  auto thread = base::spawn_thread("streamdeck", [runner, stop = service->stop_.get_token(), finished] {
    runner->run(stop);
    finished->set_value();
  });
  if (thread) service->thread_ = std::move(*thread);
  return service;
}

DeckService::~DeckService() {
  stop_.request_stop();
  for (auto* thread : {&thread_, &left_})
    if (*thread && (*thread)->joinable()) (*thread)->join();
}

void DeckService::stop() {
  stop_.request_stop();
  std::optional<std::thread> thread;
  {
    std::lock_guard lock(thread_lock_);
    // Swapping the thread out under the lock means a second stop() finds none and returns at once.
    thread.swap(thread_);
  }
  if (!thread) return;
  if (finished_.wait_for(kStopWait) == std::future_status::ready) {
    thread->join();
    return;
  }
  std::lock_guard lock(thread_lock_);
  left_ = std::move(thread);
}

}  // namespace streamdeck
