#pragma once
// A fixed set of worker threads that run the parts of one layer at the same
// time: part 0 on the caller, part i on worker i ("tinynet-i").
#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/channel.hpp"

namespace tinynet::pool {

// One part for one worker: the part index and a reference to the caller's
// callable, valid until the `run` that sent it returns.
struct Job {
  std::size_t part = 0;
  const void* task = nullptr;
  void (*call)(const void* task, std::size_t part) = nullptr;
};

class Pool {
 public:
  // threads - 1 workers (none for 0 or 1). Panics with "spawn tinynet worker"
  // when a thread cannot start.
  explicit Pool(std::size_t threads);
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  std::size_t workers() const { return jobs_.size(); }

  // Calls task(0) here and task(i) on worker i, and returns once every part
  // has finished. Then, in this order: panics with "tinynet worker gone" when a
  // worker had ended, resumes the caller's own panic, panics with "tinynet
  // worker panicked" when a worker's part did. Not for two threads at once.
  template <typename Task>
  void run(const Task& task) {
    run_job([](const void* erased, std::size_t part) { (*static_cast<const Task*>(erased))(part); }, &task);
  }

 private:
  struct Worker;
  // Closes the job channels in worker order, then joins the workers in order.
  void stop();
  void run_job(void (*call)(const void*, std::size_t), const void* task);

  // Completion flags from the workers; closed once the last worker has ended.
  base::Channel<bool> done_;
  std::atomic<std::size_t> live_{0};
  std::vector<std::unique_ptr<base::Channel<Job>>> jobs_;  // element i - 1 belongs to worker i
  std::vector<std::thread> handles_;
};

}  // namespace tinynet::pool
