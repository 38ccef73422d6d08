#pragma once
// The receive counters of one phone lane. Every counter is added to with an
// atomic add by whoever feeds it and read and zeroed in one exchange by the
// statistics line; no lock is involved. Counters nothing feeds stay 0 and are
// still part of the line.
#include <atomic>
#include <cstdint>
#include <string>

namespace phone_rx {

struct LaneStats {
  using Counter = std::atomic<std::uint64_t>;
  Counter recv{0};             // access units released by the reorder stage
  Counter qdrop{0};            // access units dropped on a full decoder queue
  Counter skip{0};             // access units dropped while waiting for a key frame
  Counter decoded{0};          // pictures stored
  Counter shown{0};            // pictures shown
  Counter pli{0};              // key-frame requests
  Counter lost{0};             // gaps the reorder stage gave up
  Counter late{0};             // packets behind the reorder window
  Counter paired{0};
  Counter holdmiss{0};
  Counter decode_ns{0};        // summed decode time
  Counter decodes{0};          // timed decodes
  Counter decode_max_ns{0};    // longest decode
  Counter lockwait_max_ns{0};  // longest wait for the store's lock

  // "phone rx lane=… secs=… recv=… …" over a window of `secs` seconds, every
  // float to one decimal place; zeroes every counter.
  std::string line(std::uint32_t lane, double secs);
};

}  // namespace phone_rx
