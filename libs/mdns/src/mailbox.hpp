#pragma once
// What one of this library's threads and its callers share: the commands
// waiting for the thread, an eventfd that wakes its poll loop, the request to
// stop and the confirmation that the thread has ended.
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "base/owned_fd.hpp"
#include "base/thread.hpp"

namespace mdns {

template <typename Command>
class Mailbox {
 public:
  // Keep the mailbox its owner's last member: it stops and joins the thread
  // before the rest of the owner goes.
  ~Mailbox() {
    stop();
    join();
  }

  void join() {
    if (thread_.joinable()) thread_.join();
  }

  // Starts `body` on a thread named `name`; it should return once `take`
  // says to stop.
  std::expected<void, std::string> start(std::string name, std::function<void()> body) {
    wake_.reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake_) return std::unexpected("could not make the wake-up descriptor of " + name);
    auto thread = base::spawn_thread(std::move(name), [this, body = std::move(body)] {
      body();
      done_.set_value();
    });
    if (!thread) return std::unexpected(thread.error());
    thread_ = std::move(*thread);
    return {};
  }

  // Guards the commands and whatever the owner keeps beside them.
  std::mutex& mutex() { return mutex_; }
  // With the mutex held: false once stopping was asked.
  bool open() const { return !stop_.stop_requested(); }
  // With the mutex held.
  void push(Command command) {
    commands_.push_back(std::move(command));
    poke();
  }

  // The thread's side: the waiting commands; false once stopping was asked.
  bool take(std::deque<Command>& out) {
    std::uint64_t count = 0;
    (void)read(wake_.get(), &count, sizeof count);
    std::lock_guard lock(mutex_);
    out.swap(commands_);
    return !stop_.stop_requested();
  }

  // Polled by the thread with its sockets.
  int wake_fd() const { return wake_.get(); }

  // Asks the thread to stop; the future is ready once it has ended.
  std::shared_future<void> stop() {
    std::lock_guard lock(mutex_);
    stop_.request_stop();
    if (wake_) poke();
    return done_future_;
  }

 private:
  void poke() const {
    const std::uint64_t one = 1;
    (void)write(wake_.get(), &one, sizeof one);
  }

  base::OwnedFd wake_;
  std::mutex mutex_;
  std::deque<Command> commands_;
  std::stop_source stop_;  // asked under the mutex
  std::promise<void> done_;
  std::shared_future<void> done_future_ = done_.get_future().share();
  std::thread thread_;
};

}  // namespace mdns
