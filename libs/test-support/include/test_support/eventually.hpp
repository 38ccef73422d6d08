#pragma once
// Waiting in a test for a condition another thread or process brings about.
#include <chrono>
#include <thread>

namespace test_support {

// Polls until `done` holds; false once `limit` passed without it. The
// default is a deadline that only a hang reaches: under the sanitizers on a
// loaded machine, a working program can take many seconds to get there.
template <typename Fn>
bool eventually(Fn done, std::chrono::milliseconds limit = std::chrono::minutes(4)) {
  for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

}  // namespace test_support
