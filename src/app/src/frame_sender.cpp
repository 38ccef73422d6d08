#include "frame_sender.hpp"

#include <mutex>

#include "player_engine/sink/tee_sink.hpp"
#include "zqlink/sender.hpp"

namespace app {
namespace {

// The tee's view of the sender: its BGRA flag is the pixel format code.
class TeeSender final : public player_engine::zqlink_tap::FrameSender {
 public:
  explicit TeeSender(std::shared_ptr<zqlink::sender::ZqlinkSender> sender) : sender_(std::move(sender)) {}

  void send(bool bgra, std::uint32_t width, std::uint32_t height, std::uint64_t time_100ns,
            std::span<const std::uint8_t> bytes) override {
    sender_->send(bgra ? zqlink::protocol::kBgra : 0, width, height, time_100ns, bytes);
  }

 private:
  std::shared_ptr<zqlink::sender::ZqlinkSender> sender_;
};

// The sender once the tee has started it; asking the tee for it at exit would
// start one nobody asked for.
struct StartedSender {
  std::mutex mutex;
  std::shared_ptr<zqlink::sender::ZqlinkSender> sender;
};

}  // namespace

void install_frame_sender(shell::App& app) {
  auto started = std::make_shared<StartedSender>();
  app.manage(started);
  app.state_or_make<player_engine::zqlink_tap::SharedSender>()->set_start(
      [started](const std::string& instance_name)
          -> std::expected<std::shared_ptr<player_engine::zqlink_tap::FrameSender>, std::string> {
        auto sender = zqlink::sender::ZqlinkSender::start(instance_name);
        if (!sender) return std::unexpected(sender.error());
        std::lock_guard lock(started->mutex);
        started->sender = *sender;
        return std::make_shared<TeeSender>(std::move(*sender));
      });
}

bool stop_frame_sender(shell::App& app) {
  const auto started = app.try_state<StartedSender>();
  if (!started) return false;
  std::shared_ptr<zqlink::sender::ZqlinkSender> sender;
  {
    std::lock_guard lock(started->mutex);
    sender = started->sender;
  }
  if (!sender) return false;
  sender->stop();
  return true;
}

}  // namespace app
