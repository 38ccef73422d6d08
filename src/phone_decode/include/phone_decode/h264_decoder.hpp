#pragma once
// The handle a phone's video track reader feeds its decoder through: the
// sending end of a queue of 32 access units, offered to without ever
// blocking, and the decoder thread "phone-h264" behind it.
//
// Ownership: the thread belongs to the phone service. Dropping the handle
// closes the queue (the thread decodes what is queued, then ends) and hands
// the thread to `join_retired`, which the service calls when it stops; a
// retired thread that has ended is also joined by the next retirement, which
// therefore never waits on a decode.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "phone_decode/decode.hpp"

namespace phone_decode {

enum class Offer { Accepted, Full, Gone };

class H264Decoder {
 public:
  // Called on the decoder thread with the error `run` stopped with, after
  // "phone decoder stopped: {}" went to standard error; the queue is closed
  // once it returns.
  using Stopped = std::function<void(const std::string& error)>;

  // Starts the decoder thread on a new queue. A thread that cannot start is
  // written to standard error as "phone decoder thread: {}"; the handle's
  // offers then find the decoder gone.
  // The thread and the handle each hold a share of `store`.
  static H264Decoder spawn(std::shared_ptr<PhoneShared> store, Stopped stopped);

  // A handle over a queue someone else reads (the tests' decoder).
  H264Decoder(std::shared_ptr<Queue> queue, std::shared_ptr<PhoneShared> store)
      : queue_(std::move(queue)), store_(std::move(store)) {}
  H264Decoder(H264Decoder&&) noexcept = default;
  H264Decoder& operator=(H264Decoder&&) = delete;
  ~H264Decoder();

  Offer offer(AccessUnit unit);
  PhoneShared& store() const { return *store_; }

  // The reader waits for a key frame after a dropped unit.
  bool waiting_key = false;

 private:
  std::shared_ptr<Queue> queue_;
  std::shared_ptr<PhoneShared> store_;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> ended_;
};

// The service's stop: waits up to `wait_for_handles` for every handle to be
// dropped (their readers end with their tracks), then joins every decoder
// thread whose handle was dropped.
void join_retired(std::chrono::milliseconds wait_for_handles = std::chrono::seconds(5));

}  // namespace phone_decode
