#include "renderer/video/video_opener.hpp"

#include "base/panic.hpp"

namespace renderer::video {

std::expected<OpenedVideo, std::string> open_loop_video(const std::filesystem::path& path,
                                                        base::ThreadKeeper& decode_threads) {
  auto source = ::video::VideoSource::open(path, decode_threads);
  if (!source) return std::unexpected(source.error().display());
  return std::move(*source);
}

PendingOpen& PendingOpen::operator=(PendingOpen&& other) noexcept {
  if (channel_ && channel_ != other.channel_) channel_->close();
  channel_ = std::move(other.channel_);
  return *this;
}

PendingOpen::~PendingOpen() {
  if (channel_) channel_->close();
}

Collected PendingOpen::collect(bool wait) {
  // Whether the opener had ended is read before the channel is: read after,
  // an answer sent and closed on in between would be taken for none.
  const bool ended = wait || channel_->closed();
  std::optional<OpenAnswer> answer = wait ? channel_->recv() : channel_->try_recv();
  if (answer) return std::move(*answer);
  if (ended) return NoAnswer{};
  return NotYet{};
}

PendingOpen OpenerThreads::open(const std::filesystem::path& path) {
  auto channel = std::make_shared<base::Channel<OpenAnswer>>();
  auto started = threads_.spawn("video opener", [opener = opener_, path, channel, decode = &decode_threads_] {
    // Closed however the open ends, so that a waiting frame always wakes.
    struct CloseAtEnd {
      base::Channel<OpenAnswer>& channel;
      ~CloseAtEnd() { channel.close(); }
    } close_at_end{*channel};
    channel->send(opener(path, *decode));
  });
  if (!started) base::panic("failed to spawn thread");
  return PendingOpen(std::move(channel));
}

}  // namespace renderer::video
