#pragma once
// Writes the studio's composed frames into the camera daemon's sink stream.
//
// Frames come as bytes (copied into a surface of the writer's own ring) or as
// surfaces lent from the feeder's ring, drawn by the caller and handed back,
// so that no pixel is copied. The feeder connects on demand, drops frames when
// the camera does not keep up, reconnects when frames keep dropping for a
// second or the daemon went away, and logs a statistics line once a second.
//
// Every method may be called from any thread; all of them serialize on one
// lock. In the studio only the compose thread pushes.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/clock.hpp"
#include "camcore/client.hpp"
#include "camcore/surface.hpp"
#include "camcore/timing.hpp"

namespace camhost {

// The result of connecting and of pushing. Pushing bytes may also give the
// frame-validation codes -2 (null pointer), -3 (bad size) and -4 (bad stride).
enum class PushResult : std::int32_t {
  ok = 0,             // connected / the frame is in the sink queue
  dropped = 1,        // not queued: queue full, refused, or a surface that was not lent
  notAvailable = -1,  // no camera daemon answers (the camera is off)
  startFailed = -5,   // the daemon answered but did not take this writer
  bufferFailed = -6,  // no surface could be handed over, or nothing is connected
};

struct FeederOptions {
  std::filesystem::path socket;  // the camera socket
  std::shared_ptr<base::Clock> clock = base::system_clock();
};

class Feeder {
 public:
  explicit Feeder(FeederOptions options);
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  PushResult start();
  // Disconnects; the surface ring and statistics stay.
  void stop();
  // `time_ns`: monotonic nanoseconds, 0 to stamp the frame on a 30 fps grid.
  std::int32_t push_bgra(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                         std::uint64_t time_ns);
  // A `camcore::SharedSurface*` to draw a BGRA frame into, or null; valid
  // until it is pushed or until the next call. A null answer means: send bytes.
  void* acquire_surface(std::uint32_t width, std::uint32_t height);
  std::int32_t push_surface(void* surface, std::uint64_t time_ns);
  // The last failure, empty after a successful connect.
  std::string last_error() const;

 private:
  struct Lent {
    camcore::SurfaceLease lease;
    double at = 0;
  };
  struct Stats {
    long pushed = 0, enq = 0, drop = 0, restarts = 0, noSurface = 0, ringFailed = 0, cpuFallback = 0;
    double composeSum = 0, composeMax = 0;
    long composeN = 0;
  };

  double now() const;
  PushResult start_locked();
  void stop_locked(const std::string& reason);
  void fail(const std::string& message);
  std::optional<std::int32_t> admit_locked();
  // Counts a dropped frame. When frames have kept dropping for a second since
  // the last one went in (a full queue, or every surface still held by the
  // camera), connects anew.
  std::int32_t dropped_locked(double at);
  std::int32_t enqueued_locked(std::expected<camcore::Push, camcore::PushError> pushed, double at, long width,
                               long height);
  std::uint64_t stamp_locked(std::uint64_t time_ns, double at);
  void write_stats_locked(double at);

  FeederOptions options_;
  mutable std::mutex lock_;
  std::optional<camcore::SinkWriter> writer_;
  camcore::StallWatch stall_{1.0};
  camcore::Ticker statsTick_{1.0};
  camcore::FrameGrid grid_;
  Stats stats_;
  bool fallbackDue_ = false;
  bool firstFrameLogged_ = false;
  std::optional<camcore::SurfaceRing> ring_;
  std::map<void*, Lent> lent_;
  std::string lastError_;
};

}  // namespace camhost
