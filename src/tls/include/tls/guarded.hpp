#pragma once
// A value behind a lock of its own. `lock` hands out access that holds the
// lock until it goes out of scope, for callers that must keep one lock while
// they take another; `get` and `set` lock only to copy or replace the value.
#include <mutex>
#include <utility>

namespace tls {

template <typename T>
class Guarded {
 public:
  class Access {
   public:
    explicit Access(Guarded& owner) : lock_(owner.mutex_), value_(&owner.value_) {}
    T& operator*() const { return *value_; }
    T* operator->() const { return value_; }

   private:
    std::unique_lock<std::mutex> lock_;
    T* value_;
  };

  Access lock() { return Access(*this); }
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace tls
