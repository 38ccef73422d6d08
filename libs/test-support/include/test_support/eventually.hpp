#pragma once
// Waiting in a test for a condition another thread or process brings about.
#include <algorithm>
#include <chrono>
#include <thread>

#include "test_support/hang_wait.hpp"

namespace test_support {

// Polls until `done` holds; false once `limit` passed without it. The first
// looks follow each other closely, as most conditions hold within a
// millisecond or two (a test waiting for hundreds of them lost a fixed period
// on each); the pause doubles up to 5 ms, so a long wait costs the machine no
// more than before.
template <typename Fn>
bool eventually(Fn done, std::chrono::milliseconds limit = kHangWait) {
  std::chrono::microseconds pause{50};
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace test_support
