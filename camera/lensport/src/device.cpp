/*
 * Turns the samples queued by a writer into one stream of timed frames. `consume` empties the
 * queue and passes the newest sample to `forward`, which serves the producer's own surface or a
 * letterboxed copy; `idleTick` feeds the same `send` with the standby picture. Both paths share
 * `clock_` for presentation times and `live_`, where `forward` notes arrivals and `idleTick` asks
 * whether the card is due. Surface rings are made per format index on first use and then kept.
 */
#include "lensport/device.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "base/log.hpp"
#include "camcore/idle_frame.hpp"
#include "camcore/scale.hpp"

namespace lensport {

namespace CamFormats = camcore::CamFormats;

Device::Device(DeviceOptions options) : options_(std::move(options)) {}


void Device::setActiveFormatIndex(long index) {
  // `forward`, `ring` and `activeFormat` index the format table with this value unchecked, so a
  // bad index must be stopped here.
  if (!CamFormats::isValidIndex(index)) {
    base::log(base::LogLevel::error, fmt::format("rejected format index {}", index));
    return;
  }
  activeFormatIndex_ = index;
}

void Device::startSource() {
  ++sourceClients_;
  readerCounts_.clients = sourceClients_;
  base::log(base::LogLevel::info, fmt::format("source open clients={}", sourceClients_));
}

void Device::stopSource() {
  // Held at zero, so a surplus stop cannot make the count negative and leave the next reader
  // uncounted.
  sourceClients_ = std::max(sourceClients_ - 1, 0L);
  readerCounts_.clients = sourceClients_;
  base::log(base::LogLevel::info, fmt::format("source close clients={}", sourceClients_));
}

void Device::startSink() {
  base::log(base::LogLevel::info, "sink open");
  queue_.clear();
  sinkStarted_ = true;
  // Each new writer gets its own "first frame" log line.
  firstFrameLogged_ = false;
}

void Device::stopSink() {
  base::log(base::LogLevel::info, "sink close");
  queue_.clear();
  sinkStarted_ = false;
  // The producer said it is done: the standby picture shows at the next tick.
  live_.producerStopped();
}

bool Device::enqueue(SinkSample& sample) {
  if (!sinkStarted_ || static_cast<long>(queue_.size()) >= camcore::CamConfig::sinkQueueSize) return false;
  queue_.push_back(std::move(sample));
  return true;
}

// With three samples queued, `consumed` rises by 3 and `skipped` by 2, and only the third reaches
// `forward`. `taken` is called for the skipped ones too, before the decision to skip.
void Device::consume() {
  while (!queue_.empty()) {
    SinkSample sample = std::move(queue_.front());
    queue_.pop_front();
    if (sample.taken) sample.taken();
    ++stats_.consumed;
    // Newest frame wins: an older one is dropped without touching its pixels.
    if (!queue_.empty()) {
      ++stats_.skipped;
      continue;
    }
    forward(std::move(sample));
  }
}

void Device::forward(SinkSample sample) {
  const double now = camcore::monotonic_seconds(*options_.clock);
  // Noted before any early return, so a producer counts as live even while nobody reads or its
  // frames are dropped.
  live_.frameArrived(now);
  logStats(now);
  if (sourceClients_ < 1 || !sample.surface) return;
  const auto& producer = *sample.surface;
  if (producer.pixelFormat() != camcore::kPixelBGRA) {
    base::log(base::LogLevel::error, "sink frame is not BGRA, dropped");
    return;
  }
  const long index = activeFormatIndex_;
  const auto format = CamFormats::all[index];
  camcore::SurfaceLease served;
  // A frame that already fits is served by sharing its lease, without copying pixels; any other
  // goes through a scale ring.
  if (camcore::Samples::passThrough(producer, format)) {
    served = sample.surface;
  } else {
    auto scaled = scale(producer, index);
    if (!scaled) return;
    ++stats_.scaled;
    served = std::move(*scaled);
  }
  if (!firstFrameLogged_) {
    firstFrameLogged_ = true;
    base::log(base::LogLevel::info, fmt::format("first frame {}x{} served as {}x{}", producer.width(), producer.height(),
                                    format.width, format.height));
  }
  // A NaN or infinite time would spoil the running sum until the next reset, so such samples stay
  // out of the latency figures but are still served.
  if (sample.time && std::isfinite(*sample.time)) {
    const double ms = (now - *sample.time) * 1000.0;
    serveMs_.sum += ms;
    serveMs_.max = std::max(serveMs_.max, ms);
    ++serveMs_.n;
  }
  ++stats_.served;
  ++readerCounts_.live;
  send(served, clock_.stamp(sample.time, now));
}

// Gives nothing when the ring cannot be made, has no surface to lend or the scaling fails;
// `forward` then drops the frame and counts it as neither scaled nor served.
std::optional<camcore::SurfaceLease> Device::scale(const camcore::SharedSurface& from, long index) {
  auto* pool = ring(scaleRings_, index);
  if (!pool) return std::nullopt;
  auto target = pool->acquire();
  if (!target) return std::nullopt;
  auto& into = **target;
  const bool ok = camcore::scale_letterboxed({from.data(), from.width(), from.height(), from.stride()},
                                             {into.data(), into.width(), into.height(), into.stride()})
                      .has_value();
  if (!ok) return std::nullopt;
  return target;
}

void Device::send(const camcore::SurfaceLease& surface, double at) {
  if (options_.send) options_.send(surface, at);
  // Counts live and standby frames alike, whereas `live` grows in `forward` only. Unlike `stats_`,
  // these totals are not reset by `logStats`.
  ++readerCounts_.frames;
}

void Device::idleTick() {
  const double now = camcore::monotonic_seconds(*options_.clock);
  // Called ahead of the liveness check, so statistics still come out when frames stop arriving.
  logStats(now);
  if (!live_.showsCard(now)) return;
  auto* output = ring(idleRings_, activeFormatIndex_);
  if (!output) return;
  auto frame = output->acquire();
  if (!frame) return;
  // The card never changes, so each surface of the ring is drawn once and
  // then sent as it is; readers only ever map it read-only.
  if (cardSurfaces_.insert((*frame)->identity()).second) drawCard(**frame);
  ++stats_.standby;
  send(*frame, clock_.stamp(std::nullopt, now));
}

void Device::drawCard(camcore::SharedSurface& picture) {
  if (const auto& standby = card()) {
    standby->render(picture.data(), picture.width(), picture.height(), picture.stride());
  } else if (auto drawn = camcore::IdleFrame::render(picture.data(), picture.width(), picture.height(),
                                                     picture.stride());
             !drawn) {
    // Still a picture of the brand's colour rather than an empty frame.
    base::log(base::LogLevel::error, drawn.error());
    camcore::fill_rect(picture.data(), picture.stride(), {0, 0, picture.width(), picture.height()},
                       camcore::Brand::background);
  }
}

// The returned pointer stays good while rings for other indexes are added, because map nodes do
// not move. A failed creation is not stored, so the next call tries again.
camcore::SurfaceRing* Device::ring(std::map<long, camcore::SurfaceRing>& rings, long index) {
  if (auto found = rings.find(index); found != rings.end()) return &found->second;
  const auto format = CamFormats::all[index];
  auto made = camcore::SurfaceRing::make(format.width, format.height);
  if (!made) return nullptr;
  return &rings.emplace(index, std::move(*made)).first->second;
}

const std::optional<camcore::StandbyCard>& Device::card() {
  if (!cardLoaded_) {
    // Set before loading, so a missing or unusable file is tried and logged once, not at every
    // card drawn.
    cardLoaded_ = true;
    if (options_.standbyCard) card_ = camcore::StandbyCard::fromFile(*options_.standbyCard);
    if (!card_) base::log(base::LogLevel::error, "standby card missing from the bundle, drawing the fallback");
  }
  return card_;
}

void Device::logStats(double now) {
  if (!statsTick_.due(now)) return;
  if (!stats_.hasActivity()) return;
  // `n` is zero when only standby frames or frames without a time were served. Times of 4 and 8 ms
  // give avg=6.00 and max=8.00.
  const double avg = serveMs_.n == 0 ? 0.0 : serveMs_.sum / static_cast<double>(serveMs_.n);
  base::log(base::LogLevel::info,
      fmt::format("extstats consumed={} served={} skipped={} standby={} scaled={} clients={} "
                  "enq_to_serve_ms avg={:.2f} max={:.2f}",
                  stats_.consumed, stats_.served, stats_.skipped, stats_.standby, stats_.scaled, sourceClients_, avg,
                  serveMs_.max));
  serveMs_ = {};
  stats_ = {};
}

}  // namespace lensport
