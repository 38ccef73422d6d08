#pragma once
// The one lock of the stage scene logic: the renderer holds it while it opens
// a graphics instance and device, so one process never opens two at once.
#include <mutex>

namespace core {

// Waits for the process-wide lock and returns its guard; the lock is free
// again when the guard is dropped, also when its holder unwinds from a
// panic (C++ locks carry no "poisoned" state).
std::unique_lock<std::mutex> gpu_open();

}  // namespace core
