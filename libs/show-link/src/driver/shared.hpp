#pragma once
// What a client and its dial thread share. Each slot has its own lock, held
// only to read, replace or empty it; no two are held at once.
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

#include "show_link/crypto/key.hpp"
#include "show_link/driver/event.hpp"
#include "show_link/driver/lane.hpp"
#include "show_link/net/address.hpp"

namespace show_link::driver {

class Shared {
 public:
  explicit Shared(std::optional<crypto::Key> pinned) : pinned_(pinned) {}

  std::shared_ptr<Lane> lane() const {
    std::lock_guard lock(lane_mutex_);
    return lane_;
  }
  // Replaces the current lane (or empties the slot with none); the old one is handed back.
  std::shared_ptr<Lane> set_lane(std::shared_ptr<Lane> lane) {
    std::lock_guard lock(lane_mutex_);
    std::swap(lane_, lane);
    return lane;
  }
  // Queues `message` into the current lane under the slot's lock, so that
  // nothing goes into a lane that a stop has already taken out.
  bool send(msg::Msg message) const {
    std::lock_guard lock(lane_mutex_);
    return lane_ && lane_->send(std::move(message));
  }

  std::optional<crypto::Key> pinned() const {
    std::lock_guard lock(pinned_mutex_);
    return pinned_;
  }
  void pin(const crypto::Key& key) {
    std::lock_guard lock(pinned_mutex_);
    pinned_ = key;
  }

  std::optional<net::Address> peer() const {
    std::lock_guard lock(peer_mutex_);
    return peer_;
  }
  void set_peer(const net::Address& address) {
    std::lock_guard lock(peer_mutex_);
    peer_ = address;
  }

  bool stopping() const { return stop_.stop_requested(); }
  void request_stop() { stop_.request_stop(); }
  std::stop_token stop_token() const { return stop_.get_token(); }

 private:
  mutable std::mutex lane_mutex_;
  std::shared_ptr<Lane> lane_;
  mutable std::mutex pinned_mutex_;
  std::optional<crypto::Key> pinned_;
  mutable std::mutex peer_mutex_;
  std::optional<net::Address> peer_;
  std::stop_source stop_;
};

// Hands `event` to the owner, waiting while the queue is full; dropped when
// the owner's end is gone, or when the client is stopping and nobody drains.
void emit(EventQueue& events, const Shared& shared, const Event& event);

}  // namespace show_link::driver
