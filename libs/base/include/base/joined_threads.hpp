#pragma once
// Threads an owner starts and joins when it is dropped, so none outlives the
// state it was handed.
#include <thread>
#include <utility>
#include <vector>

namespace base {

class JoinedThreads {
 public:
  JoinedThreads() = default;
  JoinedThreads(JoinedThreads&&) noexcept = default;
  JoinedThreads& operator=(JoinedThreads&& other) noexcept {
    join_all();
    threads_ = std::move(other.threads_);
    return *this;
  }
  ~JoinedThreads() { join_all(); }

  void add(std::thread thread) { threads_.push_back(std::move(thread)); }
  std::size_t size() const { return threads_.size(); }

 private:
  void join_all() {
    for (std::thread& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
    threads_.clear();
  }
  std::vector<std::thread> threads_;
};

}  // namespace base
