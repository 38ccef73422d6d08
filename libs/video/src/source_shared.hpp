#pragma once
// The state a video source shares with its worker thread, all under one
// lock; each side holds a counted reference, so whichever goes last frees it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "base/channel.hpp"
#include "video/video_source.hpp"

namespace video::source {

inline constexpr std::size_t kQueuedFrames = 4;
inline constexpr std::size_t kFrameBuffers = 9;

struct Shared {
  std::mutex mutex;
  std::condition_variable work;    // the worker waits for room, a buffer or a seek
  std::condition_variable frames;  // a waiting caller waits for a frame, the end or a failure
  bool seek_requested = false;
  std::int64_t seek_target = 0;
  std::optional<Error> error;  // the worker's last failure, until the next seek
  std::deque<Frame> queue;     // oldest first
  std::vector<std::vector<std::uint8_t>> free;
  std::uint64_t generation = 0;  // one more for every seek request
  bool ended = false;            // nothing more to deliver until the next seek
  std::stop_source stop;         // asked under the lock when the source goes away
  bool worker_gone = false;      // the worker has left its body

  // Frees the frame's buffer for the worker; under the lock.
  void give_back(Frame& frame) { free.push_back(std::move(frame.data)); }
};

// What the worker reports once it has started: the video, or why it could not.
using StartReport = std::expected<VideoInfo, Error>;
using StartChannel = base::Channel<StartReport>;

// The worker's body: opens the decoder, queues the first frame, reports on
// `started`, then decodes ahead until the source stops.
void run_worker(const std::filesystem::path& path, const BackendOpener& open_backend,
                const std::shared_ptr<Shared>& shared, const std::shared_ptr<StartChannel>& started);

}  // namespace video::source
