#pragma once
// One slow vision step (a net or the face detector) on a thread of its own, so
// that the compose loop never waits for it. The owner offers the newest input
// whenever it likes, replacing one still waiting; the thread works on the most
// recent input it has not taken yet; the owner reads results without waiting
// and keeps the newest. An input the thread is done with (or one an offer
// replaced) comes back as the spare, for the owner to fill again: a worker fed
// frame after frame then asks the heap for no new input.
//
// Dropping a worker stops its thread without waiting for it: a thread that
// waits for input ends at once, one that runs the body ends after it and its
// result is dropped. The thread belongs to a base::ThreadKeeper, which joins it
// once it has ended and joins what is left when the player stops.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "base/thread_keeper.hpp"

namespace vision::worker {

template <typename In, typename Out>
class Worker {
 public:
  // It may move what it keeps out of its input; the rest comes back as the spare.
  using Body = std::function<Out(In&)>;
  // Runs first on the new thread and gives the body; an empty body ends the
  // thread at once (its owner is not told and never gets a result).
  using SetUp = std::function<Body()>;

  // Nothing when the thread cannot be started; the owner tries again later.
  static std::optional<Worker> start(std::string name, SetUp set_up, base::ThreadKeeper& keeper) {
    auto shared = std::make_shared<Shared>();
    auto started = keeper.spawn(std::move(name), [shared, set_up = std::move(set_up)] { run(*shared, set_up); });
    if (!started) return std::nullopt;
    return Worker(std::move(shared));
  }

  Worker(Worker&& other) noexcept = default;
  Worker& operator=(Worker&& other) noexcept {
    if (this != &other) {
      stop();
      shared_ = std::move(other.shared_);
    }
    return *this;
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { stop(); }

  // Replaces any input still waiting (it becomes the spare); never waits for the body.
  void offer(In input) {
    std::lock_guard lock(shared_->mutex);
    if (shared_->pending) keep_spare(*shared_, std::move(*shared_->pending));
    shared_->pending = std::move(input);
    shared_->wake.notify_one();
  }

  // The newest result that arrived since the last call, dropping older ones.
  std::optional<Out> take_newest() {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->result, std::nullopt);
  }

  // An input the thread is done with, to be filled and offered again; nothing
  // while every input is still waiting or being worked on.
  std::optional<In> take_spare() {
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->spare, std::nullopt);
  }

 private:
  // The input slot, the stop request, the newest result and the spare input, shared with the thread.
  struct Shared {
    std::mutex mutex;
    std::condition_variable_any wake;  // also woken by the stop request
    std::optional<In> pending;
    std::stop_source stop;
    std::optional<Out> result;
    std::optional<In> spare;
  };

  // One spare is enough for an owner that offers one input at a time.
  static void keep_spare(Shared& shared, In&& input) {
    if (!shared.spare) shared.spare = std::move(input);
  }

  explicit Worker(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  void stop() {
    if (!shared_) return;
    {
      std::lock_guard lock(shared_->mutex);
      shared_->stop.request_stop();
      shared_->result.reset();
    }
    shared_.reset();
  }

  // The thread: stop wins over a pending input, the body runs unlocked, and a
  // result that arrives after the stop is dropped.
  static void run(Shared& shared, const SetUp& set_up) {
    const Body body = set_up();
    if (!body) return;
    const std::stop_token stop = shared.stop.get_token();
    std::unique_lock lock(shared.mutex);
    while (true) {
      shared.wake.wait(lock, stop, [&] { return shared.pending.has_value(); });
      if (stop.stop_requested()) return;
      In input = std::move(*shared.pending);
      shared.pending.reset();
      lock.unlock();
      Out result = body(input);
      lock.lock();
      if (stop.stop_requested()) return;
      shared.result = std::move(result);
      keep_spare(shared, std::move(input));
    }
  }

  std::shared_ptr<Shared> shared_;
};

}  // namespace vision::worker
