#pragma once
// The handle a phone's video track reader feeds its decoder through: the
// sending end of a queue of 32 access units, offered to without ever
// blocking, and the decoder thread "phone-h264" behind it.
//
// Ownership: the threads belong to a `Decoders`, which starts them. Dropping a
// handle closes its queue (the thread decodes what is queued, then ends) and
// hands the thread back to its `Decoders`; a handed-back thread that has ended
// is joined by the next hand-back, which therefore never waits on a decode,
// and the rest by `join_retired` or when the `Decoders` goes. Only the
// `Decoders`' owner joins: a handle may be dropped on any thread, its own
// decoder thread included, and a decoder thread must never be the one that
// lets the `Decoders` go (a decoder's callback reaches its owner weakly).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "phone_decode/decode.hpp"

namespace phone_decode {

enum class Offer { Accepted, Full, Gone };

class Decoders;

class H264Decoder {
 public:
  // Called on the decoder thread with the error `run` stopped with, after
  // "phone decoder stopped: {}" went to standard error; the queue is closed
  // once it returns.
  using Stopped = std::function<void(const std::string& error)>;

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

  // Where a decoder thread is handed back; shared by a `Decoders` and its
  // handles, so that a handle dropped while its owner goes still finds it.
  struct Threads;

 private:
  friend class Decoders;

  std::shared_ptr<Queue> queue_;
  std::shared_ptr<PhoneShared> store_;
  std::shared_ptr<Threads> threads_;
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> ended_;
};

// The owner of a group of decoder threads: the studio keeps one with its
// phones for its whole run, a test makes its own. It goes after every handle
// it gave out (the studio's runtime, whose tasks hold the handles, goes before
// its state; a test declares it before its runtime), on a thread that is none
// of its decoders: its destructor waits for the handles still out, then joins
// every thread.
class Decoders {
 public:
  Decoders();
  ~Decoders();
  Decoders(const Decoders&) = delete;
  Decoders& operator=(const Decoders&) = delete;

  // Starts a decoder thread on a new queue. A thread that cannot start is
  // written to standard error as "phone decoder thread: {}"; the handle's
  // offers then find the decoder gone.
  // The thread and the handle each hold a share of `store`.
  H264Decoder spawn(std::shared_ptr<PhoneShared> store, H264Decoder::Stopped stopped);

  // The studio's stop: waits up to `wait_for_handles` for every handle to be
  // dropped (their readers end with their tracks), then joins every decoder
  // thread whose handle was dropped.
  void join_retired(std::chrono::milliseconds wait_for_handles = std::chrono::seconds(5));

  // Threads started and not yet joined.
  std::size_t unjoined() const;

 private:
  std::shared_ptr<H264Decoder::Threads> threads_;
};

}  // namespace phone_decode
