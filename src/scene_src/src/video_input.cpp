/*
 * Opens a video on its own thread and waits until that thread reports the size or an error. The
 * decoder is opened, used and destroyed on the thread; open only sees the answer that comes
 * through the channel. After a good answer the thread goes on into run, which publishes pictures
 * through the shared state that the returned input also holds.
 */
#include <utility>

#include "base/channel.hpp"
#include "base/thread.hpp"
#include "scene_src/video.hpp"
#include "vcam_core/av_decoder.hpp"

namespace scene_src::video {
namespace {

// The thread's one answer: the video's size, or why it cannot be played.
using Started = std::expected<std::pair<std::uint32_t, std::uint32_t>, std::string>;
using StartChannel = base::Channel<Started>;

std::expected<std::unique_ptr<vcam_core::VideoDecoder>, std::string> open_file(const std::string& path) {
  auto decoder = vcam_core::AvDecoder::open(path);
  if (!decoder) return std::unexpected(std::move(decoder.error()));
  return std::unique_ptr<vcam_core::VideoDecoder>(std::move(*decoder));
}

void decode_thread(const std::string& path, const std::shared_ptr<Shared>& shared,
                   const std::shared_ptr<StartChannel>& started, bool loop, const Options& options) {
  // Closing tells the opener when the thread ends without answering.
  struct CloseOnExit {
    StartChannel& channel;
    ~CloseOnExit() { channel.close(); }
  } close_on_exit{*started};
  // A decoder opener in the options replaces the file decoder.
  auto decoder = options.open_decoder ? options.open_decoder(path) : open_file(path);
  if (!decoder) {
    started->send(std::unexpected(std::move(decoder.error())));
    return;
  }
  // Sent before run starts, so the opener gets the size without waiting for a first picture.
  started->send((*decoder)->size());
  run(**decoder, *shared, loop, options.clock);
}

}  // namespace

std::expected<std::unique_ptr<VideoInput>, std::string> VideoInput::open(const std::string& path, bool loop,
                                                                         const Options& options) {
  auto shared = std::make_shared<Shared>();
  auto started = std::make_shared<StartChannel>(1);
  // Captures by value: the thread outlives this call, and its shared_ptr copies keep the state and
  // the channel alive.
  auto thread = base::spawn_thread("scene-video", [path, shared, started, loop, options] {
    decode_thread(path, shared, started, loop, options);
  });
  if (!thread) return std::unexpected(std::move(thread.error()));
  auto answer = started->recv();
  // An empty answer means the channel closed without one, and gives the general message; an answer
  // holding an error gives its own reason.
  if (!answer || !*answer) {
    // The thread ends right after a failed answer, or has ended already.
    thread->join();
    return std::unexpected(answer ? std::move(answer->error()) : std::string(kCannotPlay));
  }
  const auto [width, height] = **answer;
  return std::unique_ptr<VideoInput>(new VideoInput(std::move(shared), std::move(*thread), width, height));
}

}  // namespace scene_src::video
