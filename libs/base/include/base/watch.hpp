#pragma once
// A watched latest value for tasks on the asynchronous runtime: one sending
// end, any number of receiving ends. Every send replaces the value and wakes
// every waiting receiver, also when the new value equals the old one. When
// the sending end is gone, receivers keep the last value and see "closed".
// `base::Slot` does the same for threads, blocking them.
//
// Thread rules: both ends may be used from any thread; one receiving end is
// used by one task at a time (copy it for another task).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/cancellation_type.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/prefer.hpp>

namespace base {

namespace detail {

using Waiters = std::map<std::uint64_t, std::move_only_function<void()>>;

template <typename T>
struct WatchState {
  std::mutex mutex;
  T value;
  std::uint64_t version = 0;  // grows by one per send
  bool closed = false;
  // Waiting receivers by wait number; each is completed once, by a send, the
  // close or its cancellation, whichever takes it from here first.
  Waiters waiters;
  std::uint64_t next_wait = 0;

  explicit WatchState(T initial) : value(std::move(initial)) {}

  // Takes the waiters; the caller completes them without the lock.
  Waiters take_waiters_locked() { return std::exchange(waiters, {}); }
};

}  // namespace detail

template <typename T>
class WatchReceiver;

template <typename T>
class WatchSender {
 public:
  explicit WatchSender(std::shared_ptr<detail::WatchState<T>> state) : state_(std::move(state)) {}
  WatchSender(WatchSender&&) noexcept = default;
  WatchSender& operator=(WatchSender&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  ~WatchSender() { close(); }

  // Replaces the value and wakes every waiting receiver.
  void send(T value) {
    detail::Waiters woken;
    {
      std::lock_guard lock(state_->mutex);
      state_->value = std::move(value);
      ++state_->version;
      woken = state_->take_waiters_locked();
    }
    for (auto& [id, wake] : woken) wake();
  }

  // True while at least one receiving end exists.
  bool has_receivers() const { return state_.use_count() > 1; }

 private:
  void close() {
    if (!state_) return;
    detail::Waiters woken;
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
      woken = state_->take_waiters_locked();
    }
    for (auto& [id, wake] : woken) wake();
    state_.reset();
  }

  std::shared_ptr<detail::WatchState<T>> state_;
};

template <typename T>
class WatchReceiver {
 public:
  // A receiving end must stay in place while one of its waits is pending.
  explicit WatchReceiver(std::shared_ptr<detail::WatchState<T>> state)
      : state_(std::move(state)), seen_(state_->version) {}

  // A copy of the latest value; marks it seen.
  T latest() {
    std::lock_guard lock(state_->mutex);
    seen_ = state_->version;
    return state_->value;
  }

  // True when a value was sent since the last one this end saw.
  bool has_changed() const {
    std::lock_guard lock(state_->mutex);
    return state_->version != seen_;
  }

  bool closed() const {
    std::lock_guard lock(state_->mutex);
    return state_->closed;
  }

  // Completes with true when a value unseen by this end is there (at once if
  // one already is), with false when the sending end is gone and none is.
  // It does not mark the value seen (`latest` does), so a wait that loses a
  // race and is cancelled loses nothing. Cancellation (per operation, any
  // type) completes it with false. The completion runs on the handler's
  // executor. Signature: void(bool).
  template <typename Token>
  auto async_changed(Token&& token) {
    return boost::asio::async_initiate<Token, void(bool)>(
        [this](auto handler) { start_wait(std::move(handler)); }, token);
  }

 private:
  template <typename Handler>
  void start_wait(Handler handler) {
    namespace asio = boost::asio;
    auto work = asio::prefer(asio::get_associated_executor(handler), asio::execution::outstanding_work.tracked);
    auto slot = asio::get_associated_cancellation_slot(handler);
    // The one completion of this wait: posted to the handler's executor, where
    // the cancellation slot is also released.
    auto finish = [work, handler = std::move(handler)](bool changed) mutable {
      asio::post(work, [handler = std::move(handler), changed]() mutable {
        asio::get_associated_cancellation_slot(handler).clear();
        std::move(handler)(changed);
      });
    };
    std::unique_lock lock(state_->mutex);
    if (state_->version != seen_ || state_->closed) {
      const bool changed = state_->version != seen_;
      lock.unlock();
      finish(changed);
      return;
    }
    auto shared_finish = std::make_shared<decltype(finish)>(std::move(finish));
    const std::uint64_t id = state_->next_wait++;
    state_->waiters.emplace(id, [this, shared_finish] {
      // Runs under no lock, after a send or the close took this waiter.
      bool changed;
      {
        std::lock_guard lock(state_->mutex);
        changed = state_->version != seen_;
      }
      (*shared_finish)(changed);
    });
    if (slot.is_connected()) {
      slot.assign([state = std::weak_ptr(state_), id, shared_finish](asio::cancellation_type) {
        const auto locked = state.lock();
        if (!locked) return;
        {
          std::lock_guard lock(locked->mutex);
          // Gone: a send or the close has completed it already.
          if (locked->waiters.erase(id) == 0) return;
        }
        (*shared_finish)(false);
      });
    }
  }

  std::shared_ptr<detail::WatchState<T>> state_;
  std::uint64_t seen_ = 0;
};

// A new watched value holding `initial`; the receiver has seen it.
template <typename T>
std::pair<WatchSender<T>, WatchReceiver<T>> make_watch(T initial) {
  auto state = std::make_shared<detail::WatchState<T>>(std::move(initial));
  return {WatchSender<T>(state), WatchReceiver<T>(state)};
}

}  // namespace base
