#include "camhost/feeder.hpp"

#include <chrono>
#include <cmath>
#include <fmt/format.h>

#include "base/numeric.hpp"
#include "camcore/config.hpp"
#include "camhost/device.hpp"
#include "camhost/log.hpp"

namespace camhost {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 1s;

constexpr std::int32_t raw(PushResult r) { return static_cast<std::int32_t>(r); }

}  // namespace

Feeder::Feeder(FeederOptions options)
    : options_(std::move(options)), grid_(camcore::CamFormats::all[0].fps) {}

double Feeder::now() const {
  return std::chrono::duration<double>(options_.clock->now().time_since_epoch()).count();
}

void Feeder::fail(const std::string& message) {
  if (message != lastError_) log_line(base::LogLevel::error, message);
  lastError_ = message;
}

PushResult Feeder::start_locked() {
  // The daemon went away (stopped, restarted or replaced this writer): the
  // next frame goes to whoever serves the camera now.
  if (writer_ && !writer_->connected()) stop_locked("device list changed");
  if (writer_) return PushResult::ok;
  if (!device_answers(options_.socket, kLookupTimeout)) {
    fail("camera_not_found: turn on the Zarnell Zovuzo camera first");
    return PushResult::notAvailable;
  }
  auto writer = camcore::SinkWriter::connect(options_.socket, kConnectTimeout);
  if (!writer) {
    fail("start_stream_failed: " + writer.error());
    return PushResult::startFailed;
  }
  writer_ = std::move(*writer);
  stall_.reset();
  firstFrameLogged_ = false;
  lastError_.clear();
  const auto pid = daemon_pid(options_.socket, kLookupTimeout);
  log_line(base::LogLevel::info, fmt::format("open device={} stream={} capacity={}", pid ? *pid : 0,
                                             static_cast<unsigned>(camcore::wire::Role::sink),
                                             writer_->queueCapacity()));
  return PushResult::ok;
}

void Feeder::stop_locked(const std::string& reason) {
  if (!writer_) return;
  writer_.reset();
  log_line(base::LogLevel::info, "close: " + reason);
}

PushResult Feeder::start() {
  std::lock_guard guard(lock_);
  return start_locked();
}

void Feeder::stop() {
  std::lock_guard guard(lock_);
  stop_locked("stop");
}

std::string Feeder::last_error() const {
  std::lock_guard guard(lock_);
  return lastError_;
}

void Feeder::write_stats_locked(double at) {
  if (!statsTick_.due(at)) return;
  const double avg = stats_.composeN == 0 ? 0.0 : stats_.composeSum / static_cast<double>(stats_.composeN);
  log_line(base::LogLevel::info,
           fmt::format("camstats pushed={} enq={} drop={} restarts={} no_surface={} ring_failed={} "
                       "cpu_fallback={} compose_to_enq_ms avg={:.2f} max={:.2f}",
                       stats_.pushed, stats_.enq, stats_.drop, stats_.restarts, stats_.noSurface,
                       stats_.ringFailed, stats_.cpuFallback, avg, stats_.composeMax));
  stats_ = {};
}

std::optional<std::int32_t> Feeder::admit_locked() {
  if (const auto opened = start_locked(); opened != PushResult::ok) return raw(opened);
  ++stats_.pushed;
  const double t = now();
  write_stats_locked(t);
  if (writer_->queueCount() < writer_->queueCapacity()) return std::nullopt;
  return dropped_locked(t);
}

std::int32_t Feeder::dropped_locked(double at) {
  ++stats_.drop;
  if (!stall_.full(at)) return raw(PushResult::dropped);
  ++stats_.restarts;
  stop_locked("queue stalled");
  const auto reopened = start_locked();
  return reopened == PushResult::ok ? raw(PushResult::dropped) : raw(reopened);
}

std::uint64_t Feeder::stamp_locked(std::uint64_t time_ns, double at) {
  if (time_ns != 0) return time_ns;
  return base::saturate_cast<std::uint64_t>(std::round(grid_.stamp(at) * 1e9));
}

std::int32_t Feeder::enqueued_locked(std::expected<camcore::Push, camcore::PushError> pushed, double at, long width,
                                     long height) {
  if (!pushed) return raw(PushResult::bufferFailed);
  if (*pushed == camcore::Push::dropped) return dropped_locked(at);
  ++stats_.enq;
  stall_.enqueued(at);
  if (!firstFrameLogged_) {
    firstFrameLogged_ = true;
    log_line(base::LogLevel::info, fmt::format("first frame {}x{}", width, height));
  }
  return raw(PushResult::ok);
}

std::int32_t Feeder::push_bgra(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                               std::uint32_t stride, std::uint64_t time_ns) {
  if (auto error = camcore::FrameValidation::validate(width, height, stride, pixels != nullptr))
    return static_cast<std::int32_t>(*error);
  std::lock_guard guard(lock_);
  if (fallbackDue_ || !lent_.empty()) {
    // A byte frame where a surface frame was expected.
    fallbackDue_ = false;
    ++stats_.cpuFallback;
  }
  if (auto code = admit_locked()) return *code;
  const double t = now();
  return enqueued_locked(writer_->pushBytes(pixels, width, height, stride, stamp_locked(time_ns, t)), t, width,
                         height);
}

void* Feeder::acquire_surface(std::uint32_t width, std::uint32_t height) {
  std::lock_guard guard(lock_);
  lent_.clear();  // earlier loans never pushed go back to the ring
  fallbackDue_ = false;
  if (!ring_ || ring_->width() != static_cast<long>(width) || ring_->height() != static_cast<long>(height))
    ring_ = camcore::SurfaceRing::make(width, height);
  if (!ring_) {
    ++stats_.ringFailed;
    fallbackDue_ = true;
    return nullptr;
  }
  auto lease = ring_->acquire();
  if (!lease) {
    ++stats_.noSurface;
    fallbackDue_ = true;
    return nullptr;
  }
  void* address = lease->get();
  lent_[address] = Lent{std::move(*lease), now()};
  return address;
}

std::int32_t Feeder::push_surface(void* surface, std::uint64_t time_ns) {
  std::lock_guard guard(lock_);
  auto found = surface ? lent_.find(surface) : lent_.end();
  if (found == lent_.end()) return raw(PushResult::dropped);
  Lent entry = std::move(found->second);
  lent_.erase(found);
  if (auto code = admit_locked()) return *code;
  const double t = now();
  const double ms = (t - entry.at) * 1000.0;
  stats_.composeSum += ms;
  stats_.composeMax = std::max(stats_.composeMax, ms);
  ++stats_.composeN;
  const long width = entry.lease->width(), height = entry.lease->height();
  return enqueued_locked(writer_->push(std::move(entry.lease), stamp_locked(time_ns, t)), t, width, height);
}

}  // namespace camhost
