#include "base/stop_wait.hpp"

#include <condition_variable>
#include <mutex>

namespace base {

bool wait_unless_stopped(std::stop_token stop, std::chrono::nanoseconds duration) {
  // The wait's own stop callback wakes it; nothing else notifies.
  std::mutex mutex;
  std::condition_variable_any woken;
  std::unique_lock lock(mutex);
  (void)woken.wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace base
