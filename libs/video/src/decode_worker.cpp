// The worker of a video source: it owns the decoder, keeps up to four frames
// decoded ahead, seeks when asked and drops every result that a newer seek
// made stale. The lock is never held while the decoder works.
#include <utility>

#include "source_shared.hpp"
#include "video/frame_grid.hpp"

namespace video::source {
namespace {

Frame make_frame(const VideoInfo& info, std::vector<std::uint8_t> data, const backend::Picture& picture) {
  const Span span = frame_span(info, picture.pts, picture.duration);
  return Frame{std::move(data), span.pts, span.duration, info.width, info.height};
}

std::size_t frame_bytes(const VideoInfo& info) {
  return std::size_t{info.width} * (info.height + info.height % 2 + info.height / 2);
}

class Worker {
 public:
  Worker(std::unique_ptr<backend::Backend> backend, Shared& shared, VideoInfo info)
      : backend_(std::move(backend)), shared_(shared), info_(info), frame_bytes_(frame_bytes(info)) {}

  // Decodes the first picture; the report for the source.
  StartReport start() {
    std::vector<std::uint8_t> buffer(frame_bytes_);
    auto first = backend_->next(buffer);
    if (!first) return std::unexpected(first.error());
    if (!*first) return std::unexpected(Error::open("no video frames"));
    info_ = backend_->info();
    std::lock_guard lock(shared_.mutex);
    for (std::size_t i = 1; i < kFrameBuffers; ++i) shared_.free.emplace_back(frame_bytes_);
    shared_.queue.push_back(make_frame(info_, std::move(buffer), **first));
    return info_;
  }

  void run() {
    std::unique_lock lock(shared_.mutex);
    while (!shared_.stop.stop_requested()) {
      if (shared_.seek_requested) {
        seek(lock);
      } else if (shared_.ended || shared_.queue.size() >= kQueuedFrames || shared_.free.empty()) {
        shared_.work.wait(lock);
      } else {
        decode(lock);
      }
    }
    lock.unlock();
    held_ = {};
    holding_ = false;
    backend_.reset();
    lock.lock();
    shared_.queue.clear();
    shared_.free.clear();
  }

 private:
  void seek(std::unique_lock<std::mutex>& lock) {
    shared_.seek_requested = false;
    const std::uint64_t generation = shared_.generation;
    const std::int64_t target = shared_.seek_target;
    drop_held();
    lock.unlock();
    auto sought = backend_->seek(target);
    lock.lock();
    if (shared_.stop.stop_requested() || generation != shared_.generation) return;
    if (!sought) {
      fail(sought.error());
      return;
    }
    discarding_ = true;
    last_target_ = target;
  }

  void decode(std::unique_lock<std::mutex>& lock) {
    std::vector<std::uint8_t> buffer = std::move(shared_.free.back());
    shared_.free.pop_back();
    const std::uint64_t generation = shared_.generation;
    lock.unlock();
    buffer.resize(frame_bytes_);
    auto next = backend_->next(buffer);
    lock.lock();
    if (shared_.stop.stop_requested()) return;
    if (generation != shared_.generation || !next || !*next) {
      shared_.free.push_back(std::move(buffer));
      if (generation != shared_.generation) return;
      if (!next) {
        fail(next.error());
      } else {
        // The end: a frame held back for the last seek is the one to show.
        queue_held();
        finish();
      }
      return;
    }
    Frame frame = make_frame(info_, std::move(buffer), **next);
    if (discarding_ && frame.pts <= last_target_) {
      drop_held();
      held_ = std::move(frame);
      holding_ = true;
      return;
    }
    queue_held();
    shared_.queue.push_back(std::move(frame));
    shared_.frames.notify_all();
    discarding_ = false;
  }

  void fail(Error error) {
    shared_.error = std::move(error);
    shared_.ended = true;
    shared_.frames.notify_all();
  }

  void finish() {
    shared_.ended = true;
    shared_.frames.notify_all();
    discarding_ = false;
  }

  void drop_held() {
    if (holding_) shared_.give_back(held_);
    holding_ = false;
  }

  void queue_held() {
    if (holding_) shared_.queue.push_back(std::move(held_));
    holding_ = false;
  }

  std::unique_ptr<backend::Backend> backend_;
  Shared& shared_;
  VideoInfo info_;
  std::size_t frame_bytes_;
  // After a seek: the last frame at or before the target, not yet queued.
  Frame held_;
  bool holding_ = false;
  bool discarding_ = false;
  std::int64_t last_target_ = 0;
};

}  // namespace

void run_worker(const std::filesystem::path& path, const BackendOpener& open_backend,
                const std::shared_ptr<Shared>& shared, const std::shared_ptr<StartChannel>& started) {
  // However the worker leaves, the source learns it: a waiting `open` or
  // frame query wakes and sees the worker gone.
  struct GoneAtExit {
    Shared& shared;
    StartChannel& started;
    ~GoneAtExit() {
      started.close();
      {
        std::lock_guard lock(shared.mutex);
        shared.worker_gone = true;
      }
      shared.frames.notify_all();
    }
  } gone_at_exit{*shared, *started};

  auto backend = open_backend(path);
  if (!backend) {
    started->send(std::unexpected(backend.error()));
    return;
  }
  const VideoInfo info = (*backend)->info();
  Worker worker(std::move(*backend), *shared, info);
  StartReport report = worker.start();
  const bool ready = report.has_value();
  started->send(std::move(report));
  started->close();
  if (ready) worker.run();
}

}  // namespace video::source
