#pragma once
// The threads that stop and release the phone peers' pipelines, and their one
// owner. A peer's last reference may go on one of its pipeline's streaming
// threads, which stopping the pipeline waits for, so each end runs on a thread
// of its own. Only the owner joins those threads: a peer holds the owner's
// intake, which starts an end thread and never waits for one, so whichever
// share goes last, no thread ever joins itself or a thread that waits for it.
// The owner lives as long as what makes the peers (the studio's phone stack,
// kept by its state for the whole run, or a test) and goes on a thread that is
// none of their streaming threads.
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/thread_keeper.hpp"

namespace phonecam_rtc {

class PeerEnds {
 public:
  // Where the peers hand their ends in; shared by the owner and the peers.
  class Intake {
   public:
    // Starts `end` on a thread "phone peer end" that the owner joins. Fails,
    // telling why, once the owner has gone or when the thread cannot start.
    std::expected<void, std::string> start(std::function<void()> end);

   private:
    friend class PeerEnds;
    std::mutex mutex_;
    base::ThreadKeeper* threads_ = nullptr;  // the owner's; none once it has gone
  };

  PeerEnds();
  // Takes no more ends, then joins every end thread it started.
  ~PeerEnds();
  PeerEnds(const PeerEnds&) = delete;
  PeerEnds& operator=(const PeerEnds&) = delete;

  const std::shared_ptr<Intake>& intake() const { return intake_; }

 private:
  base::ThreadKeeper threads_;
  const std::shared_ptr<Intake> intake_ = std::make_shared<Intake>();
};

}  // namespace phonecam_rtc
