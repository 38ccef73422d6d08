#include "phonecam_rtc/peer_ends.hpp"

namespace phonecam_rtc {

std::expected<void, std::string> PeerEnds::Intake::start(std::function<void()> end) {
  // Held while the thread starts, so the owner cannot go in between.
  std::lock_guard lock(mutex_);
  if (!threads_) return std::unexpected(std::string("the peers' ends have no owner any more"));
  return threads_->spawn("phone peer end", std::move(end));
}

PeerEnds::PeerEnds() { intake_->threads_ = &threads_; }

PeerEnds::~PeerEnds() {
  {
    std::lock_guard lock(intake_->mutex_);
    intake_->threads_ = nullptr;
  }
  // Nothing is started from here on; an end waits for its pipeline's streaming
  // threads, none of which is this one.
  threads_.join_all();
}

}  // namespace phonecam_rtc
