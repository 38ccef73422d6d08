#pragma once
// Waiting in a test for a condition another thread or process brings about.
#include <chrono>
#include <thread>

#include "test_support/hang_wait.hpp"

namespace test_support {

// Polls until `done` holds; false once `limit` passed without it.
template <typename Fn>
bool eventually(Fn done, std::chrono::milliseconds limit = kHangWait) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace test_support
