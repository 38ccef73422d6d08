#pragma once
// The camera device: one sink stream the studio writes into and one source
// stream readers take frames from. Frames flow newest-first from the sink to
// the source, are brought to the active format (as they are, or scaled with
// black bars), get presentation times that only move forward, and are replaced
// by the standby picture when the producer stops or goes quiet for 1.5 s.
//
// Not thread-safe: the daemon drives it from one thread (its event loop), as
// every frame decision must be serialized anyway.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "camcore/config.hpp"
#include "camcore/pictures.hpp"
#include "camcore/surface.hpp"
#include "base/clock.hpp"
#include "camcore/timing.hpp"

namespace lensport {

// One frame put into the sink stream by the writer.
struct SinkSample {
  camcore::SurfaceLease surface;
  std::optional<double> time;      // the producer's monotonic time in seconds, when it gave one
  std::function<void()> taken;     // told when the frame leaves the sink queue
};

struct ReaderCounts {
  long clients = 0;
  std::uint64_t frames = 0;
  std::uint64_t live = 0;
};

struct DeviceOptions {
  std::shared_ptr<base::Clock> clock = base::system_clock();
  // The designed standby card; without one (or when it is unusable) the brand
  // card is drawn instead.
  std::optional<std::filesystem::path> standbyCard;
  // Sends a frame on the source stream to every reader.
  std::function<void(const camcore::SurfaceLease&, double presentationTime)> send;
};

class Device {
 public:
  explicit Device(DeviceOptions options);

  long activeFormatIndex() const { return activeFormatIndex_; }
  camcore::CamFormat activeFormat() const { return camcore::CamFormats::all[activeFormatIndex_]; }
  // Invalid indexes are logged and ignored.
  void setActiveFormatIndex(long index);
  ReaderCounts readerCounts() const { return readerCounts_; }
  const camcore::ExtStats& stats() const { return stats_; }

  void startSource();
  void stopSource();
  long sourceClients() const { return sourceClients_; }

  // A new start replaces the earlier writer: its queued frames are dropped.
  void startSink();
  void stopSink();
  bool sinkStarted() const { return sinkStarted_; }
  // False (and the sample untouched) when the sink is stopped or its queue is full.
  bool enqueue(SinkSample& sample);
  long queued() const { return static_cast<long>(queue_.size()); }

  // Drains the sink queue: every frame but the newest is skipped.
  void consume();
  // Serves the standby picture when the producer is not live.
  void idleTick();

 private:
  void forward(SinkSample sample);
  std::optional<camcore::SurfaceLease> scale(const camcore::SharedSurface& from, long index);
  void send(const camcore::SurfaceLease& surface, double at);
  void drawCard(camcore::SharedSurface& picture);
  camcore::SurfaceRing* ring(std::map<long, camcore::SurfaceRing>& rings, long index);
  const std::optional<camcore::StandbyCard>& card();
  void logStats(double now);

  DeviceOptions options_;
  long activeFormatIndex_ = camcore::CamFormats::defaultIndex;
  long sourceClients_ = 0;
  bool sinkStarted_ = false;
  std::deque<SinkSample> queue_;
  camcore::LiveState live_;
  camcore::FrameClock clock_;
  camcore::ExtStats stats_;
  camcore::Ticker statsTick_{1.0};
  bool firstFrameLogged_ = false;
  struct ServeMs {
    double sum = 0, max = 0;
    long n = 0;
  } serveMs_;
  ReaderCounts readerCounts_;
  std::map<long, camcore::SurfaceRing> idleRings_;
  std::set<std::uint64_t> cardSurfaces_;  // idle ring surfaces that hold the card
  std::map<long, camcore::SurfaceRing> scaleRings_;
  bool cardLoaded_ = false;
  std::optional<camcore::StandbyCard> card_;
};

}  // namespace lensport
