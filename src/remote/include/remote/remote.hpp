#pragma once
// Remote layer control's managed state: the listener's stop flag and the slot
// for its task. The listener itself is not built yet.
#include <atomic>
#include <memory>
#include <mutex>

namespace remote {

struct Remote {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::mutex listener_mutex;
  bool listener_running = false;  // guarded by listener_mutex
};

}  // namespace remote
