#include "test_support/held_clock.hpp"

#include <algorithm>
#include <thread>

namespace test_support {
namespace {

constexpr std::chrono::seconds kPatience{10};
constexpr std::chrono::microseconds kMovingSleep{200};

}  // namespace

HeldClock::HeldClock(Sleeps sleeps, Instant start, std::chrono::system_clock::time_point wall_start)
    : sleeps_(sleeps), start_(start), wall_start_(wall_start), now_(start) {}

base::Clock::Instant HeldClock::now() {
  if (on_read_) on_read_();
  std::lock_guard lock(mutex_);
  return now_;
}

std::chrono::system_clock::time_point HeldClock::wall() {
  std::lock_guard lock(mutex_);
  return wall_start_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - start_);
}

bool HeldClock::sleep_until(Instant until, std::stop_token stop) {
  if (sleeps_ == Sleeps::move_the_time) {
    std::this_thread::sleep_for(kMovingSleep);
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, until);
    changed_.notify_all();
    return !stop.stop_requested();
  }
  std::unique_lock lock(mutex_);
  if (now_ >= until) return !stop.stop_requested();
  wake_at_ = until;
  changed_.notify_all();
  const bool due = changed_.wait(lock, stop, [&] { return now_ >= until; });
  if (!due) wake_at_.reset();
  return !stop.stop_requested();
}

bool HeldClock::wait_sleeping() {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kPatience, [&] { return wake_at_.has_value(); });
}

bool HeldClock::wake() {
  std::unique_lock lock(mutex_);
  if (!changed_.wait_for(lock, kPatience, [&] { return wake_at_.has_value(); })) return false;
  now_ = std::max(now_, *wake_at_);
  wake_at_.reset();
  changed_.notify_all();
  return true;
}

bool HeldClock::step() { return wake() && wait_sleeping(); }

void HeldClock::advance(Duration duration) {
  std::lock_guard lock(mutex_);
  now_ += duration;
  if (wake_at_ && now_ >= *wake_at_) wake_at_.reset();
  changed_.notify_all();
}

void HeldClock::set_wall(std::chrono::system_clock::time_point wall) {
  std::lock_guard lock(mutex_);
  wall_start_ = wall - std::chrono::duration_cast<std::chrono::system_clock::duration>(now_ - start_);
}

void HeldClock::on_each_read(std::function<void()> read) { on_read_ = std::move(read); }

}  // namespace test_support
