#include "streamdeck/service.hpp"

#include "base/thread.hpp"

namespace streamdeck {

DeckService::DeckService() : DeckService(std::make_shared<Guarded>()) {}

DeckService::DeckService(std::shared_ptr<Guarded> shared) : shared_(std::move(shared)) {}

std::shared_ptr<DeckService> DeckService::start_runner(RunnerParts parts) {
  if (!parts.shared) parts.shared = std::make_shared<Guarded>();
  auto service = std::shared_ptr<DeckService>(new DeckService(parts.shared));
  auto runner = std::make_shared<Runner>(std::move(parts));
  auto thread = base::spawn_thread("streamdeck", [runner, stop = service->stop_, finished = service->finished_] {
    runner->run(*stop);
    finished->store(true);
  });
  if (thread) service->thread_ = std::move(*thread);
  return service;
}

DeckService::~DeckService() {
  stop_->store(true);
  for (auto* thread : {&thread_, &left_})
    if (*thread && (*thread)->joinable()) (*thread)->join();
}

void DeckService::stop() {
  stop_->store(true);
  std::optional<std::thread> thread;
  {
    std::lock_guard lock(thread_lock_);
    thread.swap(thread_);
  }
  if (!thread) return;
  const auto began = std::chrono::steady_clock::now();
  while (!finished_->load() && std::chrono::steady_clock::now() - began < kStopWait)
    std::this_thread::sleep_for(kStopCheck);
  if (finished_->load()) {
    thread->join();
    return;
  }
  std::lock_guard lock(thread_lock_);
  left_ = std::move(thread);
}

}  // namespace streamdeck
