// The source thread of one slot and its camera sessions.
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "base/thread.hpp"
#include "player_pool/pool_loop.hpp"

namespace player_pool {
namespace {

using player::setup::CameraStatus;
using State = CameraStatus::State;
using RealClock = std::chrono::steady_clock;
// Counted in pixels. 97 does not divide a 1920-wide row, so the sampled columns shift from row to
// row: the first sample in row 1 is pixel 1940, column 20.
constexpr std::size_t kSampleStep = 97;

// The slot's status, with the grace period in which transient errors show as
// "opening".
class Report {
 public:
  explicit Report(const SourceRun& run) : run_(run) {}

  void start_grace() { grace_until_ = run_.clock->now() + run_.timing.grace; }

  // Stores the status under its lock and passes it to `ctl` only afterwards, and only while the
  // slot is shown. A status stored while hidden is not lost: `recompute` sends it when the slot
  // becomes the live one.
  void set(const CameraStatus& status) {
    const auto now = run_.clock->now();
    const CameraStatus stored = run_.status->with([&](CameraStatus& current) {
      // Must come before the switch: when a retry after NotConnected finds the camera Busy, this
      // restarts the grace period first and the same call then shows Opening.
      if (current.state == State::NotConnected && status.state != State::NotConnected) start_grace();
      CameraStatus result = status;
      switch (status.state) {
        case State::Live:
        case State::NotConnected: grace_until_.reset(); break;
        case State::NoSignal:
        case State::Busy:
        case State::Failed:
          if (grace_until_ && now < *grace_until_) result = {State::Opening, {}};
          break;
        default: break;
      }
      current = result;
      return result;
    });
    if (run_.shown->load()) run_.ctl->set_status(stored);
  }

 private:
  const SourceRun& run_;
  std::optional<base::Clock::Instant> grace_until_;
};

// What a camera session shares with its source thread.
struct Session {
  std::stop_source stop;  // asked by the loop when the camera goes
  std::atomic<bool> done{false};
  std::optional<CameraError> error;  // read once `done` is set; none: ended without error
  std::mutex canceller_lock;
  std::function<void()> canceller;

  // Both threads may call this. It takes the function out under the lock and runs it outside, so a
  // canceller runs once and does not hold up the lock. If the loop cancels before the source is
  // open, there is nothing to run yet; `read_camera` then skips its frame loop and runs the
  // canceller itself.
  void cancel() {
    std::function<void()> cancel;
    {
      std::lock_guard lock(canceller_lock);
      cancel = std::move(canceller);
      canceller = nullptr;
    }
    if (cancel) cancel();
  }
};

// The session's body: opens the source and moves its frames into `latest`.
std::optional<CameraError> read_camera(const SourceRun& run, Session& session) {
  auto opened = run.opener(run.key);
  if (!opened) return opened.error();
  SourcePtr source = std::move(*opened);
  {
    std::lock_guard lock(session.canceller_lock);
    session.canceller = source->canceller();
  }
  if (!session.stop.stop_requested()) run.latest->active.store(true);
  std::optional<CameraError> error;
  while (!session.stop.stop_requested()) {
    auto next = source->next_frame();
    if (!next) {
      error = next.error();
      break;
    }
    // No new frame is not an error. The pause keeps sources that return at once, such as
    // `PhoneCamera`, from spinning.
    if (!*next) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (session.stop.stop_requested()) break;
    const bool picture = is_picture(**next);
    if (auto replaced = run.latest->store(std::move(**next), picture)) source->recycle(std::move(replaced->data));
  }
  session.cancel();
  if (session.stop.stop_requested()) return std::nullopt;
  run.latest->active.store(false);
  return error;
}

std::thread start_session(const SourceRun& run, const std::shared_ptr<Session>& session) {
  std::thread thread = base::spawn_thread_or_panic("camera-read", [run, session] {
    // A session that ends by a panic leaves its own error behind.
    struct Finish {
      Session& session;
      bool returned = false;
      // Sets `done` last on both paths, so `error` is complete when the loop sees it.
      ~Finish() {
        if (!returned) session.error = CameraError{std::nullopt, "webcam thread crashed"};
        session.done.store(true);
      }
    } finish{*session};
    session->error = read_camera(run, *session);
    finish.returned = true;
  });
  return thread;
}

bool stopping(const SourceRun& run) { return run.player_stop.stop_requested() || run.stop.stop_requested(); }

}  // namespace

bool is_picture(const vcam_core::DecodedFrame& frame) {
  // Phone lane frames carry a lane number and no bytes, so they count as pictures.
  if (frame.data.empty()) return true;
  const auto& data = frame.data;
  if (frame.format == vcam_core::PixelFormat::Bgra) {
    // Adds blue, green and red: 16 + 16 + 16 = 48 is still black, 49 is not.
    for (std::size_t at = 0; at + 4 <= data.size(); at += kSampleStep * 4)
      if (data[at] + data[at + 1] + data[at + 2] > 48) return true;
    return false;
  }
  // Only the first width x height bytes, the luma, are sampled: chroma sits near 128 even in a
  // black picture and would pass for light.
  const std::size_t luma = std::size_t{frame.width} * frame.height;
  if (luma == 0) return false;
  const std::size_t end = std::min(data.size(), luma);
  for (std::size_t at = 0; at < end; at += kSampleStep)
    if (data[at] > 32) return true;
  return false;
}

CameraStatus status_of(const CameraError& error) {
  if (error.fault) return player::setup::fault_status(*error.fault);
  return CameraStatus::failed(error.text);
}

void camera_loop(const SourceRun& run) {
  Report report(run);
  report.start_grace();
  auto backoff = std::chrono::seconds(1);
  std::optional<base::Clock::Instant> retry_at;
  std::uint64_t noted_rev = 0;
  std::thread lingering;  // a session that did not stop in time; joined before this thread ends
  auto finish = [&] {
    run.latest->active.store(false);
    if (lingering.joinable()) lingering.join();
  };

  for (;;) {
    if (stopping(run)) return finish();
    if (!retry_at) {
      report.set({State::Opening, {}});
    } else {
      for (;;) {
        if (stopping(run)) return finish();
        if (run.ctl->rev() != noted_rev) {
          report.start_grace();
          backoff = std::chrono::seconds(1);
          report.set({State::Opening, {}});
          break;
        }
        const auto now = run.clock->now();
        if (now >= *retry_at) break;
        // In steps, so that a set-up change or a stop ends the pause.
        (void)run.clock->sleep_until(std::min(*retry_at, now + run.timing.tick), run.stop);
      }
    }

    // Noted before the session starts, so a set-up change during it ends the following pause at
    // once.
    noted_rev = run.ctl->rev();
    auto session = std::make_shared<Session>();
    std::thread thread = start_session(run, session);
    std::uint64_t seen = run.latest->pictures();
    // Silence and the stop wait run on real time, retries and grace on `run.clock`. The time spent
    // opening counts towards the silence.
    auto changed_at = RealClock::now();
    bool reached_live = false;
    while (!session->done.load()) {
      if (stopping(run)) {
        session->stop.request_stop();
        session->cancel();
        const auto give_up = RealClock::now() + run.timing.stop_wait;
        while (!session->done.load() && RealClock::now() < give_up) std::this_thread::sleep_for(run.timing.tick);
        // A session still running after `stop_wait` is left to `finish`, which first marks the
        // camera inactive and then joins it.
        lingering = std::move(thread);
        return finish();
      }
      const std::uint64_t pictures = run.latest->pictures();
      if (pictures != seen) {
        report.set({State::Live, {}});
        seen = pictures;
        changed_at = RealClock::now();
        reached_live = true;
      } else if (run.latest->active.load() && RealClock::now() - changed_at >= run.timing.silence) {
        report.set({State::NoSignal, {}});
      }
      std::this_thread::sleep_for(run.timing.tick);
    }
    thread.join();

    const CameraError error = session->error.value_or(CameraError{std::nullopt, "webcam closed"});
    run.latest->active.store(false);
    // Reported before the grace restarts: Live has ended the old grace, so the loss of a working
    // camera shows at once and only the attempts after it are covered.
    report.set(status_of(error));
    if (reached_live) {
      report.start_grace();
      backoff = std::chrono::seconds(1);
    }
    retry_at = run.clock->now() + backoff;
    // From 4 s this gives 8; from 8 s it gives min(8, 5) * 2 = 10, where it stays.
    backoff = std::min(backoff, std::chrono::seconds(5)) * 2;
  }
}

}  // namespace player_pool
