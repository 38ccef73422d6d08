#pragma once
// What a session's reader task hands the session: a bounded queue of reader
// results. Both tasks run on the run's strand, so it needs no lock.
#include <cstddef>
#include <deque>
#include <expected>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "live_captions/ws/error.hpp"

namespace live_captions {

using ReaderResult = std::expected<ws::Message, ws::WsError>;

class ReaderResults {
 public:
  static constexpr std::size_t kCapacity = 64;

  explicit ReaderResults(boost::asio::any_io_executor strand)
      : arrived_(strand, boost::asio::steady_timer::time_point::max()),
        room_(strand, boost::asio::steady_timer::time_point::max()) {}

  // Reader side: waits while the queue is full; false once the session is gone.
  boost::asio::awaitable<bool> push(ReaderResult result) {
    while (items_.size() >= kCapacity && !session_gone_)
      co_await room_.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
    if (session_gone_) co_return false;
    items_.push_back(std::move(result));
    arrived_.cancel();
    co_return true;
  }
  void reader_done() {
    reader_gone_ = true;
    arrived_.cancel();
  }

  // Session side.
  bool ready() const { return !items_.empty() || reader_gone_; }
  // The next result, or none when the reader is gone.
  std::optional<ReaderResult> pop() {
    if (items_.empty()) return std::nullopt;
    ReaderResult next = std::move(items_.front());
    items_.pop_front();
    room_.cancel();
    return next;
  }
  // Ends when a result arrives or the reader goes (or on cancellation).
  boost::asio::awaitable<void> wait() {
    co_await arrived_.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
  }
  void session_done() {
    session_gone_ = true;
    room_.cancel();
  }

 private:
  std::deque<ReaderResult> items_;
  bool reader_gone_ = false;
  bool session_gone_ = false;
  boost::asio::steady_timer arrived_;  // never expires: cancelled to wake the session
  boost::asio::steady_timer room_;     // never expires: cancelled to wake the reader
};

}  // namespace live_captions
