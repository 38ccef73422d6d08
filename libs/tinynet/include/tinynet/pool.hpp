#pragma once
// The worker threads that run the parts of one layer at the same time: part 0
// on the caller, the other parts on the workers ("tinynet-1" and on) or on the
// caller once its own part is done. A base::ForkJoin with the net's panic texts.
#include <cstddef>

#include "base/fork_join.hpp"

namespace tinynet::pool {

class Pool {
 public:
  // threads - 1 workers (none for 0 or 1). Panics with "spawn tinynet worker"
  // and the system's error when a thread cannot start.
  explicit Pool(std::size_t threads);

  std::size_t workers() const { return fork_join_.workers(); }

  // Calls task(i) once for every i from 0 to workers(), part 0 on the calling
  // thread, and returns once every part has finished. Then resumes part 0's
  // panic, else panics with "tinynet worker panicked" when another part
  // panicked. The workers serve later runs. Not for two threads at once.
  template <typename Task>
  void run(const Task& task) {
    report(fork_join_.run(workers() + 1, task));
  }

 private:
  static void report(const base::ForkJoin::Outcome& outcome);

  base::ForkJoin fork_join_;
};

}  // namespace tinynet::pool
