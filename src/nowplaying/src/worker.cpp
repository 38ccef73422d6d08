#include "nowplaying/worker.hpp"
#include "base/log.hpp"

#include <algorithm>
#include <memory>
#include <string>

namespace nowplaying {
namespace {

// Hands a value on only when it differs from the last one handed on.
class Publisher {
 public:
  explicit Publisher(const Publish& publish) : publish_(publish) {}
  void operator()(const std::optional<Track>& value) {
    if (value == last_) return;
    last_ = value;
    publish_(value);
  }

 private:
  const Publish& publish_;
  std::optional<Track> last_;
};

// One wanted period: polls until `wanted` turns false (true) or `stop` is set (false).
class Period {
 public:
  Period(Shared& shared, base::Clock& clock, const Opener& open, Publisher& publish, bool& unavailable)
      : shared_(shared), clock_(clock), open_(open), publish_(publish), unavailable_(unavailable),
        reopen_at_(clock.now()) {}

  bool poll() {
    for (;;) {
      const Instant now = clock_.now();
      cycle(now);
      const Instant next = reader_ ? now + kCycle : std::min(now + kCycle, reopen_at_);
      std::unique_lock lock(shared_.mutex);
      clock_.wait_until(lock, shared_.wake, next, shared_.stop.get_token(), [&] { return !shared_.ctl.wanted; });
      if (shared_.stop.stop_requested()) return false;
      if (!shared_.ctl.wanted) {
        lock.unlock();
        reader_.reset();
        publish_(std::nullopt);
        return true;
      }
    }
  }

 private:
  void cycle(Instant now) {
    if (!reader_ && now >= reopen_at_) reader_ = open_();
    if (!reader_) return publish_(reducer_.step(NoAnswer{}, now));
    auto sessions = reader_->sessions();
    if (!sessions) {
      if (!unavailable_) base::log_error("nowplaying: media sessions unavailable: " + sessions.error());
      unavailable_ = true;
      reader_.reset();
      reopen_at_ = now + backoff_;
      backoff_ = std::min(2 * backoff_, std::chrono::seconds(kLongestBackoff));
      return publish_(reducer_.step(NoAnswer{}, now));
    }
    if (unavailable_) base::log_info("nowplaying: media sessions readable again");
    unavailable_ = false;
    backoff_ = std::chrono::seconds(1);
    const Session* chosen = choose_session(*sessions);
    if (!chosen) {
      reducer_.clear();
      return publish_(std::nullopt);
    }
    publish_(reducer_.step(chosen->snapshot, now));
  }

  Shared& shared_;
  base::Clock& clock_;
  const Opener& open_;
  Publisher& publish_;
  bool& unavailable_;
  std::unique_ptr<Reader> reader_;
  Instant reopen_at_;
  std::chrono::seconds backoff_{1};
  Reducer reducer_;
};

}  // namespace

void run(Shared& shared, base::Clock& clock, const Opener& open, const Publish& publish) {
  Publisher publisher(publish);
  bool unavailable = false;  // carries over from one period to the next
  for (;;) {
    {
      std::unique_lock lock(shared.mutex);
      clock.wait_until(lock, shared.wake, std::nullopt, shared.stop.get_token(), [&] { return shared.ctl.wanted; });
      if (shared.stop.stop_requested()) return;
    }
    if (!Period(shared, clock, open, publisher, unavailable).poll()) return;
  }
}

}  // namespace nowplaying
