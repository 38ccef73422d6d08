#pragma once
// The threads that share the rows of a large blend with the calling thread: a
// base::ForkJoin its owner starts once and joins when it is dropped, so
// blending a frame starts no thread. One thread at a time calls `run`.
#include <cstdint>
#include <functional>

#include "base/fork_join.hpp"

namespace player::transition {

class RowWorkers {
 public:
  using Rows = std::function<void(std::uint32_t first, std::uint32_t last)>;

  // Starts up to three workers, one fewer than the processors up to four;
  // none on a single processor, where `run` does all rows itself. A worker
  // that cannot start is fatal: panics with "failed to spawn thread".
  RowWorkers();

  // Runs `rows` over [0, height) in one even part per thread, the caller's
  // included, and returns once every part is done. The caller takes parts
  // too, so parts no worker has taken yet never wait for one. A part's panic
  // is passed on once every part has ended.
  void run(std::uint32_t height, const Rows& rows);

 private:
  base::ForkJoin fork_join_;
};

}  // namespace player::transition
