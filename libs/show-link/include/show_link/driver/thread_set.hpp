#pragma once
// The short-lived threads of a dial thread (connect threads, readers), kept
// so that none outlives it: finished ones are joined as the rounds go by,
// the rest when the dial loop ends.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace show_link::driver {

class ThreadSet {
 public:
  ThreadSet() = default;
  ThreadSet(const ThreadSet&) = delete;
  ThreadSet& operator=(const ThreadSet&) = delete;
  ~ThreadSet() { join_all(); }

  // Starts `body` on a thread named `name` (empty: unnamed); false when it
  // could not start.
  bool spawn(std::string name, std::function<void()> body);
  // Joins the threads that have finished, without waiting for the others.
  void reap();
  void join_all();
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Entry> entries_;
};

}  // namespace show_link::driver
