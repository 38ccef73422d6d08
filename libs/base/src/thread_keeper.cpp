/*
 * Owns a changing set of threads and joins each one after its body ends, so finished threads do
 * not pile up. A spawned thread reports its id in finished, and a joiner thread, started by the
 * first spawn, takes the id and joins the matching handle. join_all stops the joiner first and
 * then joins whatever is left. The shared State sits on the heap, so moving the keeper leaves the
 * references held by running threads valid.
 */
#include "base/thread_keeper.hpp"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/panic.hpp"
#include "base/thread.hpp"

namespace base {

struct ThreadKeeper::State {
  void joiner_loop();

  // Guards the thread map, the finished list, the joiner handle and the stopping flag.
  mutable std::mutex mutex;
  std::condition_variable finished_changed;
  std::map<std::thread::id, std::thread> threads;
  // Ids of threads whose bodies have ended but which the joiner has not yet picked up.
  std::vector<std::thread::id> finished;
  std::thread joiner;
  bool stopping = false;
};

ThreadKeeper::ThreadKeeper() = default;
ThreadKeeper::ThreadKeeper(ThreadKeeper&&) noexcept = default;

ThreadKeeper& ThreadKeeper::operator=(ThreadKeeper&& other) noexcept {
  if (this != &other) {
    // The running threads refer to the old State, so they must be joined before it is destroyed.
    // This blocks until their bodies return.
    join_all();
    state_ = std::move(other.state_);
  }
  return *this;
}

ThreadKeeper::~ThreadKeeper() { join_all(); }

std::expected<void, std::string> ThreadKeeper::spawn(std::string name, std::function<void()> body) {
  if (!state_) state_ = std::make_unique<State>();
  State& state = *state_;
  std::lock_guard lock(state.mutex);
  // True for the first spawn and again after join_all, which moves the joiner out. If the joiner
  // cannot start, the body is not run either.
  if (!state.joiner.joinable()) {
    auto joiner = spawn_thread("thread-joiner", [&state] { state.joiner_loop(); });
    if (!joiner) return std::unexpected(joiner.error());
    state.joiner = std::move(*joiner);
  }
  // The lock is held until the thread is listed, so its end is never
  // reported before it is known.
  auto thread = spawn_thread(std::move(name), [&state, body = std::move(body)] {
    // Reported however the body ends, a panic included.
    struct ReportEnd {
      State& state;
      ~ReportEnd() {
        std::lock_guard done(state.mutex);
        state.finished.push_back(std::this_thread::get_id());
        state.finished_changed.notify_one();
      }
    } report_end{state};
    body();
  });
  if (!thread) return std::unexpected(thread.error());
  const auto id = thread->get_id();
  state.threads.emplace(id, std::move(*thread));
  return {};
}

void ThreadKeeper::spawn_or_panic(std::string name, std::function<void()> body, std::source_location where) {
  if (!spawn(std::move(name), std::move(body))) panic("failed to spawn thread", where);
}

void ThreadKeeper::State::joiner_loop() {
  std::unique_lock lock(mutex);
  while (true) {
    finished_changed.wait(lock, [&] { return stopping || !finished.empty(); });
    // Stopping wins over waiting ids: the handles still in the map are left for join_all.
    if (stopping) return;
    const auto id = finished.back();
    finished.pop_back();
    // The handle leaves the map under the lock, but the join happens outside it, so spawning and
    // reporting threads need not wait for it.
    auto node = threads.extract(id);
    lock.unlock();
    node.mapped().join();  // it has reported its end: this returns at once
    lock.lock();
  }
}

// Waits for the bodies to return but does not ask them to stop, so whatever ends them must be set
// off beforehand. A kept thread must not call this, as it would wait for itself.
void ThreadKeeper::join_all() {
  if (!state_) return;
  State& state = *state_;
  std::thread joiner;
  {
    std::lock_guard lock(state.mutex);
    state.stopping = true;
    joiner = std::move(state.joiner);
    state.finished_changed.notify_one();
  }
  // Joined without the lock, because the joiner needs the mutex to wake and see the flag.
  if (joiner.joinable()) joiner.join();
  // No thread can be added now: spawn is only called by the threads' owners,
  // which stop before the keeper is joined.
  std::map<std::thread::id, std::thread> threads;
  {
    std::lock_guard lock(state.mutex);
    // Moved out so that the joins run unlocked: a thread that is still ending needs the mutex to
    // report.
    threads = std::move(state.threads);
    state.threads.clear();
  }
  for (auto& [id, thread] : threads) thread.join();
  std::lock_guard lock(state.mutex);
  // Threads that ended after the joiner left their ids here. A later joiner would look them up in
  // vain and join an empty node, so they go before stopping is reset and the keeper can be used
  // again.
  state.finished.clear();
  state.stopping = false;
}

std::size_t ThreadKeeper::unjoined() const {
  if (!state_) return 0;
  std::lock_guard lock(state_->mutex);
  // Counts the running threads and those that have ended but not yet been taken by the joiner.
  return state_->threads.size();
}

}  // namespace base
