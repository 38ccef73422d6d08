/*
 * A clock whose time stands still until something moves it. In move_the_time mode a sleep pauses
 * briefly in real time and then jumps the clock to its end; in the other mode a sleeper blocks
 * until wake, step or advance brings the time to its deadline. The time, the counters and the
 * record of the one current sleeper are guarded by mutex_. A thread in wait_until blocks on its
 * caller's condition variable, so whoever moves the time must signal that one as well as changed_.
 */
#include "test_support/held_clock.hpp"

#include <algorithm>
#include <thread>

namespace test_support {
namespace {

constexpr std::chrono::seconds kPatience{60};
constexpr std::chrono::microseconds kMovingSleep{200};

}  // namespace

HeldClock::HeldClock(Sleeps sleeps, Instant start, std::chrono::system_clock::time_point wall_start)
    : sleeps_(sleeps), start_(start), wall_start_(wall_start), now_(start) {}

std::shared_ptr<HeldClock> HeldClock::moving(Instant start) {
  return std::make_shared<HeldClock>(Sleeps::move_the_time, start);
}

base::Clock::Instant HeldClock::now() {
  // Called before the lock is taken, so the hook may itself use the clock, for instance to advance
  // it.
  if (on_read_) on_read_();
  std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::system_clock::time_point HeldClock::wall() {
  std::lock_guard lock(mutex_);
  return wall_start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - start_);
}

// The caller must hold mutex_, and passes the returned waiter to notify after releasing it.
// wait_until takes the waiter's mutex first and mutex_ second, so locking them the other way round
// could deadlock.
std::optional<HeldClock::Waiter> HeldClock::moved_locked() {
  ++moves_;
  changed_.notify_all();
  return waiter_;
}

void HeldClock::notify(const std::optional<Waiter>& waiter) {
  if (!waiter) return;
  // Taking the waiter's mutex orders the move before its next look at the time.
  { std::lock_guard lock(*waiter->mutex); }
  waiter->changed->notify_all();
}

std::uint64_t HeldClock::moves() {
  std::lock_guard lock(mutex_);
  return moves_;
}

bool HeldClock::sleep_until(Instant until, std::stop_token stop) {
  if (sleeps_ == Sleeps::move_the_time) {
    std::this_thread::sleep_for(kMovingSleep);
    std::optional<Waiter> waiter;
    {
      std::lock_guard lock(mutex_);
      ++sleeps_begun_;
      now_ = std::max(now_, until);
      waiter = moved_locked();
    }
    notify(waiter);
    return !stop.stop_requested();
  }
  std::unique_lock lock(mutex_);
  // An end already reached returns at once and is not counted as a sleep.
  if (now_ >= until) return !stop.stop_requested();
  wake_at_ = until;
  asleep_ = true;
  ++sleeps_begun_;
  changed_.notify_all();
  const bool due = changed_.wait(lock, stop, [&] { return now_ >= until; });
  asleep_ = false;
  // wake and advance clear wake_at_ when they reach it, but a stop does not.
  if (!due) wake_at_.reset();
  return !stop.stop_requested();
}

bool HeldClock::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable_any& changed,
                           std::optional<Instant> until, std::stop_token stop, const std::function<bool()>& done) {
  if (sleeps_ == Sleeps::move_the_time) {
    if (!until) return changed.wait(lock, stop, done);
    if (changed.wait_for(lock, stop, kMovingSleep, done)) return true;
    {
      std::lock_guard held(mutex_);
      ++sleeps_begun_;
      now_ = std::max(now_, *until);
      // The caller already holds its own mutex, which notify would try to lock again, so only
      // changed_ is signalled.
      ++moves_;
      changed_.notify_all();
    }
    return done();
  }
  for (;;) {
    // The condition is checked before the stop and the deadline, so work that arrives just as the
    // time runs out still returns true.
    if (done()) return true;
    if (stop.stop_requested()) return false;
    std::uint64_t moved = 0;
    {
      std::lock_guard held(mutex_);
      if (until && now_ >= *until) return false;
      wake_at_ = until;
      asleep_ = true;
      ++sleeps_begun_;
      waiter_ = Waiter{lock.mutex(), &changed};
      // The count is taken under mutex_, so a move made before the wait below begins still shows
      // as a difference and is not missed.
      moved = moves_;
      changed_.notify_all();
    }
    changed.wait(lock, stop, [&] { return done() || moves() != moved; });
    std::lock_guard held(mutex_);
    waiter_.reset();
    asleep_ = false;
    wake_at_.reset();
  }
}

bool HeldClock::wait_sleeping() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] { return wake_at_.has_value(); });
}

std::uint64_t HeldClock::sleeps_begun() {
  std::lock_guard lock(mutex_);
  return sleeps_begun_;
}

bool HeldClock::wait_sleeping_after(std::uint64_t mark) {
  std::unique_lock lock(mutex_);
  // Unlike wait_sleeping, this also sees a wait without a deadline, which sets asleep_ but leaves
  // wake_at_ empty.
  return changed_.wait_for(lock, kPatience, [&] { return asleep_ && sleeps_begun_ > mark; });
}

bool HeldClock::wake() {
  std::optional<Waiter> waiter;
  {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, kPatience, [&] { return wake_at_.has_value(); })) return false;
    now_ = std::max(now_, *wake_at_);
    // Cleared here and not by the sleeper, so that the wait_sleeping in step waits for the next
    // sleep and does not take this one for it.
    wake_at_.reset();
    waiter = moved_locked();
  }
  notify(waiter);
  return true;
}

bool HeldClock::step() { return wake() && wait_sleeping(); }

void HeldClock::advance(Duration duration) {
  std::optional<Waiter> waiter;
  {
    std::lock_guard lock(mutex_);
    now_ += duration;
    if (wake_at_ && now_ >= *wake_at_) wake_at_.reset();
    waiter = moved_locked();
  }
  notify(waiter);
}

void HeldClock::set_wall(std::chrono::system_clock::time_point wall) {
  std::lock_guard lock(mutex_);
  // Shifts the base so that wall() returns the given time now: with 10 s elapsed, the base is set
  // 10 s before it.
  wall_start_ = wall - std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - start_);
}

void HeldClock::on_each_read(std::function<void()> read) { on_read_ = std::move(read); }

}  // namespace test_support
