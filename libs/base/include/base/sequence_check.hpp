#pragma once
// Debug builds' check that an object confined to one thread (the compose
// loop, the renderer's event loop, the studio's main thread) is only called
// there: the first checked call binds it to its thread, and a checked call from
// any other thread panics, naming both. Release builds compile it to nothing.
#include <atomic>
#include <source_location>
#include <thread>

namespace base {

class SequenceCheck {
 public:
#ifdef NDEBUG
  void check(std::source_location = std::source_location::current()) const {}
#else
  void check(std::source_location where = std::source_location::current()) const;

 private:
  mutable std::atomic<std::thread::id> owner_{};
#endif
};

}  // namespace base
