#pragma once
// The local frame receiver: a small HTTP/1.1 server on 127.0.0.1 that takes
// already decoded phone frames, one POST "/frame?t=…&w=…&h=…&fmt=…&rot=…" per
// frame with the pixels as its body, and stores them in the phone frame slot
// it is started with.
// The token in its address is the only thing that keeps other local programs
// out, so neither the token nor the address is ever logged.
//
// One accept thread "phonecam-sink" and at most four connection threads
// "phonecam-conn"; a fifth connection is closed at once. A connection ends
// when a request is refused, on any transport problem, or when it stays idle
// longer than the read limit.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "base/owned_fd.hpp"
#include "player_pool/phone_slot.hpp"

namespace phonecam::sink {

inline constexpr std::size_t kMostConnections = 4;

struct Limits {
  std::chrono::milliseconds read{5000};
  std::chrono::milliseconds write{5000};
};

class Receiver {
 public:
  // Listens on 127.0.0.1 at a port the system picks, with a fresh token,
  // posting into `slot`; none when there is no entropy, no socket or no thread.
  static std::unique_ptr<Receiver> start(std::shared_ptr<player_pool::phone::PhoneSlot> slot, Limits limits = {});
  // Stops accepting, ends every connection and joins every thread.
  ~Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // "http://127.0.0.1:{port}/frame?t={token}".
  const std::string& url() const { return url_; }
  // Connections being served now.
  std::size_t live() const { return live_.load(); }

 private:
  struct Connection;
  Receiver(base::OwnedFd listener, std::string token, std::string url, Limits limits,
           std::shared_ptr<player_pool::phone::PhoneSlot> slot);
  void accept_loop();
  void admit(base::OwnedFd fd);
  void reap(bool all);

  const base::OwnedFd listener_;
  const std::string token_;
  const std::string url_;
  const Limits limits_;
  const std::shared_ptr<player_pool::phone::PhoneSlot> slot_;
  std::stop_source stop_;  // asked when the receiver goes
  std::atomic<std::size_t> live_{0};
  std::mutex connections_mutex_;
  std::list<std::shared_ptr<Connection>> connections_;  // guarded by connections_mutex_
  std::thread accept_thread_;
};

// A studio's receiver, one object of its state: started when its address is
// first asked for, stopped at exit or when the service goes.
class Service {
 public:
  Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // The receiver's address, started by the first call posting into `slot`;
  // none for the rest of the run when it could not start, or once it was
  // stopped.
  std::optional<std::string> url(const std::shared_ptr<player_pool::phone::PhoneSlot>& slot);
  // Stops the receiver, if it runs.
  void stop();

 private:
  std::mutex mutex_;
  bool tried_ = false;                  // guarded by mutex_
  std::unique_ptr<Receiver> receiver_;  // guarded by mutex_
};

}  // namespace phonecam::sink
