#pragma once
// The gift-power board's managed state. The board itself (which power plays,
// its clip and its card) is built with the powers work; here it is the empty
// board, no power playing.
#include <mutex>

namespace powers::board {

struct Board {};

class State {
 public:
  // Runs `fn` on the board under its lock.
  template <typename Fn>
  auto with(Fn&& fn) {
    std::lock_guard lock(mutex_);
    return fn(board_);
  }

 private:
  std::mutex mutex_;
  Board board_;
};

}  // namespace powers::board
