#pragma once
// A task that is cancelled when its handle is dropped, through Asio's
// per-operation cancellation: the task's pending operation ends with
// "operation aborted" at its next suspension point.
#include <memory>
#include <utility>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

namespace live_captions {

class AbortOnDrop {
 public:
  // Starts `make(signal)` on `executor`; the task keeps `signal` alive while
  // it runs. Drop the handle on the same executor (strand) as the task.
  template <typename Executor, typename Make>
  AbortOnDrop(Executor executor, Make make) : signal_(std::make_shared<boost::asio::cancellation_signal>()) {
    boost::asio::co_spawn(executor, make(signal_),
                          boost::asio::bind_cancellation_slot(signal_->slot(), boost::asio::detached));
  }
  AbortOnDrop(const AbortOnDrop&) = delete;
  AbortOnDrop& operator=(const AbortOnDrop&) = delete;
  ~AbortOnDrop() { signal_->emit(boost::asio::cancellation_type::terminal); }

 private:
  std::shared_ptr<boost::asio::cancellation_signal> signal_;
};

}  // namespace live_captions
