/*
 * Runs each body on its own thread, which sets a shared flag when the body returns. That lets reap
 * join finished threads without waiting for running ones, while join_all waits for them all.
 */
#include "show_link/driver/thread_set.hpp"

#include <algorithm>

#include "base/thread.hpp"

namespace show_link::driver {

bool ThreadSet::spawn(std::string name, std::function<void()> body) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto thread = base::spawn_thread(std::move(name), [done, body = std::move(body)] {
    body();
    *done = true;
  });
  // A thread that did not start leaves no entry to join.
  if (!thread) return false;
  entries_.push_back({std::move(*thread), std::move(done)});
  return true;
}

void ThreadSet::reap() {
  std::erase_if(entries_, [](Entry& entry) {
    if (!*entry.done) return false;
    entry.thread.join();
    return true;
  });
}

void ThreadSet::join_all() {
  for (auto& entry : entries_) entry.thread.join();
  entries_.clear();
}

}  // namespace show_link::driver
