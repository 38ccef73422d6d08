#pragma once
// A value behind a lock of its own. `lock` hands out access that holds the
// lock until it goes out of scope, so a caller can keep one lock while it
// takes another: *field.lock() = value replaces, a copy of *field.lock() reads.
#include <mutex>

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

 private:
  std::mutex mutex_;
  T value_{};
};

}  // namespace tls
