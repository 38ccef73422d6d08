#include "base/thread_keeper.hpp"

#include <utility>

#include "base/panic.hpp"
#include "base/thread.hpp"

namespace base {

ThreadKeeper::~ThreadKeeper() { join_all(); }

std::expected<void, std::string> ThreadKeeper::spawn(std::string name, std::function<void()> body) {
  std::lock_guard lock(mutex_);
  if (!joiner_.joinable()) {
    auto joiner = spawn_thread("thread-joiner", [this] { joiner_loop(); });
    if (!joiner) return std::unexpected(joiner.error());
    joiner_ = std::move(*joiner);
  }
  // The lock is held until the thread is listed, so its end is never
  // reported before it is known.
  auto thread = spawn_thread(std::move(name), [this, body = std::move(body)] {
    // Reported however the body ends, a panic included.
    struct ReportEnd {
      ThreadKeeper& keeper;
      ~ReportEnd() {
        std::lock_guard done(keeper.mutex_);
        keeper.finished_.push_back(std::this_thread::get_id());
        keeper.finished_changed_.notify_one();
      }
    } report_end{*this};
    body();
  });
  if (!thread) return std::unexpected(thread.error());
  const auto id = thread->get_id();
  threads_.emplace(id, std::move(*thread));
  return {};
}

void ThreadKeeper::spawn_or_panic(std::string name, std::function<void()> body, std::source_location where) {
  if (!spawn(std::move(name), std::move(body))) panic("failed to spawn thread", where);
}

void ThreadKeeper::joiner_loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    finished_changed_.wait(lock, [&] { return stopping_ || !finished_.empty(); });
    if (stopping_) return;
    const auto id = finished_.back();
    finished_.pop_back();
    auto node = threads_.extract(id);
    lock.unlock();
    node.mapped().join();  // it has reported its end: this returns at once
    lock.lock();
  }
}

void ThreadKeeper::join_all() {
  std::thread joiner;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    joiner = std::move(joiner_);
    finished_changed_.notify_one();
  }
  if (joiner.joinable()) joiner.join();
  // No thread can be added now: spawn is only called by the threads' owners,
  // which stop before the keeper is joined.
  std::map<std::thread::id, std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    threads = std::move(threads_);
    threads_.clear();
  }
  for (auto& [id, thread] : threads) thread.join();
  std::lock_guard lock(mutex_);
  finished_.clear();
  stopping_ = false;
}

std::size_t ThreadKeeper::unjoined() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

ThreadKeeper& vision_threads() {
  static ThreadKeeper keeper;
  return keeper;
}

}  // namespace base
