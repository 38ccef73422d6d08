#pragma once
// A scene input fed by a thread of its own through a newest-picture mailbox:
// the drawing side takes the newest picture without waiting, and dropping the
// input stops the thread and waits for it.
#include <atomic>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include "scene_src/input.hpp"
#include "scene_src/mailbox.hpp"

namespace scene_src {

// Held by the input and its thread.
struct FeedShared {
  Mailbox mailbox;
  std::stop_source stop;          // asked by the input when it goes
  std::atomic<bool> gone{false};  // set by the thread when its source ended for good
};

class MailboxInput : public SceneInput {
 public:
  // Asks the thread to stop and joins it.
  ~MailboxInput() override;

  // Nothing until the first picture was published.
  std::optional<PicView> latest(Instant now) override;
  bool gone() const override { return shared_->gone.load(); }

 protected:
  MailboxInput(std::shared_ptr<FeedShared> shared, std::thread thread)
      : shared_(std::move(shared)), thread_(std::move(thread)) {}
  // The picture taken last; seq 0 before the first.
  const Pic& taken() const { return pic_; }

 private:
  Pic pic_;
  std::shared_ptr<FeedShared> shared_;
  std::thread thread_;
};

}  // namespace scene_src
