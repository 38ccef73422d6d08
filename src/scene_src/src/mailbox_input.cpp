/*
 * Serves the last picture taken from the shared mailbox, and requests a stop before joining its
 * thread on destruction.
 */
#include "scene_src/mailbox_input.hpp"

namespace scene_src {

MailboxInput::~MailboxInput() {
  shared_->stop.request_stop();
  if (thread_.joinable()) thread_.join();
}

std::optional<PicView> MailboxInput::latest(Instant) {
  shared_->mailbox.take(pic_);
  if (pic_.seq == 0) return std::nullopt;
  return view_of(pic_);
}

}  // namespace scene_src
