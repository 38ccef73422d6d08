/*
 * Waits for clips to appear in the cache without blocking a thread, and hands each result to a
 * callback: the path, or nothing once the deadline has passed. Every wait is a coroutine on its
 * own strand that polls the cache between timer sleeps. The shared list decides who ends a wait,
 * because the callback runs only if the coroutine itself takes its entry off. cancel_all is final,
 * as later calls to wait are refused.
 */
#include "show_out/clip_wait.hpp"

#include <algorithm>
#include <mutex>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "library/library.hpp"

namespace show_out {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

// One wait; its timer and flag are touched only on its strand.
struct ClipWaits::Wait {
  // The timer is built from the strand, so the strand must stay declared before it.
  explicit Wait(const asio::any_io_executor& executor) : strand(asio::make_strand(executor)), timer(strand) {}
  asio::strand<asio::any_io_executor> strand;
  asio::steady_timer timer;
  bool cancelled = false;
};

// Coroutines own this together with ClipWaits, so it remains valid for those still running after
// ClipWaits is gone. The mutex guards both the flag and the list.
struct ClipWaits::Shared {
  mutable std::mutex mutex;
  bool stopped = false;
  std::vector<std::shared_ptr<Wait>> waits;

  // False when the wait was no longer listed: it was cancelled.
  bool forget(const std::shared_ptr<Wait>& wait) {
    std::lock_guard lock(mutex);
    return std::erase(waits, wait) > 0;
  }
};

namespace {

asio::awaitable<void> look_until_cached(std::shared_ptr<ClipWaits::Shared> shared, std::shared_ptr<ClipWaits::Wait> wait,
                                        std::filesystem::path dir, std::string clip_id, ClipWaits::Timing timing,
                                        ClipWaits::Done done) {
  const Clock::time_point deadline = Clock::now() + timing.deadline;
  std::optional<std::filesystem::path> found;
  while (!wait->cancelled) {
    found = library::cached(dir, clip_id);
    const Clock::time_point now = Clock::now();
    // The deadline is tested after the look, so even a zero deadline gets one look at the cache.
    if (found || now >= deadline) break;
    // With a poll of 100 ms and 30 ms left, it sleeps 30 ms and then takes a last look.
    wait->timer.expires_after(std::min<Clock::duration>(timing.poll, deadline - now));
    boost::system::error_code ignored;  // a cancel shows in the flag
    co_await wait->timer.async_wait(asio::redirect_error(asio::use_awaitable, ignored));
  }
  // Cancelling takes the wait off the list at once, while its flag is set
  // later on the strand: a clip found in between is not reported either.
  if (shared->forget(wait) && !wait->cancelled) done(std::move(found));
}

}  // namespace

ClipWaits::ClipWaits(asio::any_io_executor executor, Timing timing)
    : executor_(std::move(executor)), timing_(timing), shared_(std::make_shared<Shared>()) {}

// This does not wait for the coroutines, so a callback that has already passed forget can still be
// running afterwards.
ClipWaits::~ClipWaits() { cancel_all(); }

std::expected<void, std::string> ClipWaits::wait(std::filesystem::path clips_dir, std::string clip_id, Done done) {
  auto wait = std::make_shared<Wait>(executor_);
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopped) return std::unexpected(std::string("the studio is stopping"));
    // The flag is checked and the wait listed under one lock, so cancel_all either finds this wait
    // or makes it refuse. Listing must also come before the spawn, or a clip found at once would
    // fail forget and go unreported.
    shared_->waits.push_back(wait);
  }
  asio::co_spawn(wait->strand,
                 look_until_cached(shared_, wait, std::move(clips_dir), std::move(clip_id), timing_, std::move(done)),
                 asio::detached);
  return {};
}

void ClipWaits::cancel_all() {
  std::vector<std::shared_ptr<Wait>> waits;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopped = true;
    waits.swap(shared_->waits);
  }
  for (const auto& wait : waits) {
    // The timer may only be touched on its strand, so the cancel is posted there, and the captured
    // pointer keeps the wait alive until then. The flag is needed too, because cancelling a timer
    // nobody is waiting on does nothing.
    asio::post(wait->strand, [wait] {
      wait->cancelled = true;
      wait->timer.cancel();
    });
  }
}

std::size_t ClipWaits::pending() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->waits.size();
}

}  // namespace show_out
