#pragma once
// Waits for a condition another thread brings about, with a generous bound:
// one face detection of the sanitizer build takes over 10 s on a busy machine.
#include <chrono>
#include <thread>

namespace vision::testing {

template <typename Fn>
bool eventually(Fn done) {
  using namespace std::chrono_literals;
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

}  // namespace vision::testing
