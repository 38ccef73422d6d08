#pragma once
// The one owner of a group of threads. A thread keeps running to the end of
// its body; the keeper joins it once it has finished (on a joiner thread of
// its own, never on the caller's), and `join_all` (or dropping the keeper)
// waits for the rest. Its owners may let go of a thread without waiting, and
// the keeper may move with its owner.
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <thread>
#include <vector>

namespace base {

class ThreadKeeper {
 public:
  ThreadKeeper();
  ThreadKeeper(ThreadKeeper&&) noexcept;
  // Waits for this keeper's threads, then takes over the other's.
  ThreadKeeper& operator=(ThreadKeeper&& other) noexcept;
  ThreadKeeper(const ThreadKeeper&) = delete;
  ThreadKeeper& operator=(const ThreadKeeper&) = delete;
  ~ThreadKeeper();

  // Starts `body` on a new thread named `name` that the keeper owns. The error
  // tells why the thread could not be started.
  std::expected<void, std::string> spawn(std::string name, std::function<void()> body);

  // `spawn` for a thread the program cannot go on without: when the thread
  // cannot start, panics with "failed to spawn thread" at the caller's place.
  void spawn_or_panic(std::string name, std::function<void()> body,
                      std::source_location where = std::source_location::current());

  // Waits for every thread started so far, the joiner included. The keeper
  // can start threads again afterwards.
  void join_all();

  // Threads started and not yet joined.
  std::size_t unjoined() const;

 private:
  // Where the threads report their end: it stays in place when the keeper moves.
  struct State;
  std::unique_ptr<State> state_;  // made by the first spawn
};

}  // namespace base
