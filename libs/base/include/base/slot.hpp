#pragma once
// Newest value wins: a producer overwrites, consumers read the newest value
// and may wait for one newer than what they have seen.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

template <typename T>
class Slot {
 public:
  struct Entry {
    std::uint64_t seq;  // 1 for the first value put, growing by one per put
    T value;
  };

  void put(T value) {
    {
      std::lock_guard lock(mutex_);
      value_ = std::move(value);
      ++seq_;
    }
    changed_.notify_all();
  }

  // The newest value with its sequence number, if any was put.
  std::optional<Entry> latest() const {
    std::lock_guard lock(mutex_);
    if (!value_) return std::nullopt;
    return Entry{seq_, *value_};
  }

  std::uint64_t seq() const {
    std::lock_guard lock(mutex_);
    return seq_;
  }

  // Waits until a value newer than `seen` exists; nothing on time-out.
  template <typename Rep, typename Period>
  std::optional<Entry> wait_newer(std::uint64_t seen, std::chrono::duration<Rep, Period> timeout) const {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, timeout, [&] { return seq_ > seen && value_.has_value(); }))
      return std::nullopt;
    return Entry{seq_, *value_};
  }

  // Runs `fn` on the stored value under the lock, without copying it.
  template <typename Fn>
  auto with_value(Fn&& fn) const {
    std::lock_guard lock(mutex_);
    return fn(value_ ? &*value_ : static_cast<const T*>(nullptr), seq_);
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<T> value_;
  std::uint64_t seq_ = 0;
};

}  // namespace base
