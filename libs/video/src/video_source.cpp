/*
 * Picks the frame to show at a given time from frames that a worker thread decodes ahead. A lookup
 * turns seconds into 100 ns ticks, asks for a seek if the time is out of reach, then pulls frames
 * from the shared queue into a window of three: previous, current and next. Queue, free buffers,
 * seek request and end state are shared under one lock, while the window belongs to the caller.
 * Frames leaving the window give their buffers back, so the worker can fill them again.
 */
#include "video/video_source.hpp"

#include <fmt/format.h>

#include <utility>

#include "source_shared.hpp"
#include "video/av_decoder.hpp"
#include "video/frame_grid.hpp"

namespace video {
namespace {

// Forward jumps up to this far are decoded through rather than sought: a seek
// restarts at the key frame before the target.
constexpr std::int64_t kPlayThrough = 30'000'000;

// `a` − `b` without overflow.
__int128 minus(std::int64_t a, std::int64_t b) { return __int128{a} - b; }

std::expected<std::unique_ptr<backend::Backend>, Error> open_file_decoder(const std::filesystem::path& path) {
  auto decoder = av::AvDecoder::open(path);
  if (!decoder) return std::unexpected(decoder.error());
  return std::unique_ptr<backend::Backend>(std::move(*decoder));
}

}  // namespace

std::expected<VideoSource, Error> VideoSource::open(const std::filesystem::path& path, base::ThreadKeeper& threads) {
  return open(path, open_file_decoder, threads);
}

std::expected<VideoSource, Error> VideoSource::open(const std::filesystem::path& path, BackendOpener open_backend,
                                                    base::ThreadKeeper& threads) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return std::unexpected(Error::open(fmt::format("{} is not a file", path.string())));
  auto shared = std::make_shared<source::Shared>();
  auto started = std::make_shared<source::StartChannel>(1);
  // The worker takes its own copies of the path, the opener and both shared pointers, so they
  // outlive this call.
  auto spawned = threads.spawn("show-video decode", [path, open_backend = std::move(open_backend), shared,
                                                     started] {
    source::run_worker(path, open_backend, shared, started);
  });
  // No thread runs in this case, so waiting for `worker_gone` would hang.
  if (!spawned) return std::unexpected(Error::open(fmt::format("decode thread: {}", spawned.error())));
  std::optional<source::StartReport> report = started->recv();
  if (report && *report) return VideoSource(**report, std::move(shared));
  {
    // The worker has ended or is about to: let it finish before answering.
    std::unique_lock lock(shared->mutex);
    shared->frames.wait(lock, [&] { return shared->worker_gone; });
  }
  if (!report) return std::unexpected(Error{Error::Kind::WorkerStopped, {}});
  return std::unexpected(report->error());
}

VideoSource::VideoSource(VideoInfo info, std::shared_ptr<source::Shared> shared)
    : info_(info), shared_(std::move(shared)) {}

VideoSource::VideoSource(VideoSource&& other) noexcept { *this = std::move(other); }

VideoSource& VideoSource::operator=(VideoSource&& other) noexcept {
  if (this == &other) return *this;
  let_go();
  info_ = other.info_;
  shared_ = std::move(other.shared_);
  has_target_ = other.has_target_;
  last_target_ = other.last_target_;
  prev_ = std::exchange(other.prev_, std::nullopt);
  current_ = std::exchange(other.current_, std::nullopt);
  next_ = std::exchange(other.next_, std::nullopt);
  ended_ = other.ended_;
  return *this;
}

VideoSource::~VideoSource() { let_go(); }

void VideoSource::let_go() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    // Set under the lock, so a worker that tests it there before sleeping can't miss the wake-up
    // below.
    shared_->stop.request_stop();
    for (auto* slot : {&prev_, &current_, &next_})
      if (*slot) shared_->give_back(**slot);
  }
  shared_->work.notify_all();
  shared_->frames.notify_all();
  shared_.reset();
  prev_.reset();
  current_.reset();
  next_.reset();
}

std::expected<const Frame*, Error> VideoSource::frame_at(double seconds) {
  auto frame = choose(ticks_from_seconds(seconds), true);
  if (frame && !*frame) return std::unexpected(Error{Error::Kind::EndOfStream, {}});
  return frame;
}

std::expected<const Frame*, Error> VideoSource::try_frame_at(double seconds) {
  return choose(ticks_from_seconds(seconds), false);
}

// Moves the window forward until `next_` lies after `t`, then returns the latest frame at or
// before it. With frames at 0, 400,000 and 800,000 and `t` 500,000, the window ends as those three
// and 400,000 is returned. The pointer refers into the window, so a later lookup can invalidate
// it.
std::expected<const Frame*, Error> VideoSource::choose(std::int64_t t, bool wait) {
  if (should_seek(t)) request_seek(t);
  for (;;) {
    if (!next_) {
      auto taken = take(wait);
      if (!taken) return std::unexpected(taken.error());
      // Empty means the end or, without waiting, no frame yet; the window then answers with what
      // it holds.
      if (!*taken) break;
      next_ = std::move(*taken);
    }
    if (next_->pts > t) break;
    recycle(prev_);
    prev_ = std::exchange(current_, std::nullopt);
    current_ = std::exchange(next_, std::nullopt);
  }
  if (!current_) current_ = std::exchange(next_, std::nullopt);
  if (!current_) return nullptr;
  // After a small step back the previous frame may still cover `t`, which saves a seek.
  if (current_->pts > t && prev_ && prev_->pts <= t) return &*prev_;
  return &*current_;
}

bool VideoSource::should_seek(std::int64_t t) const {
  if (!current_) {
    // While a seek still waits for its first frame, distance counts from its target, so polling
    // the same time doesn't restart it. From target 0, 30,000,000 is decoded through and
    // 30,000,001 seeks.
    const std::int64_t reference = has_target_ ? last_target_ : info_.start;
    return t < reference || minus(t, reference) > kPlayThrough;
  }
  // After the end, the last frame stays up for later times.
  if (t >= current_->pts) return minus(t, current_->pts) > kPlayThrough && !ended_;
  // The video's first frame is also the one to show before it.
  return (!prev_ || prev_->pts > t) && current_->pts != info_.start;
}

void VideoSource::request_seek(std::int64_t t) {
  std::optional<Frame> taken[] = {std::exchange(prev_, std::nullopt), std::exchange(current_, std::nullopt),
                                  std::exchange(next_, std::nullopt)};
  {
    std::lock_guard lock(shared_->mutex);
    ++shared_->generation;
    shared_->seek_requested = true;
    shared_->seek_target = t;
    shared_->ended = false;
    shared_->error.reset();
    // Frames queued for the old position must go, or the next `take` would return them.
    for (Frame& frame : shared_->queue) shared_->give_back(frame);
    shared_->queue.clear();
    for (auto& frame : taken)
      if (frame) shared_->give_back(*frame);
  }
  has_target_ = true;
  last_target_ = t;
  ended_ = false;
  shared_->work.notify_one();
}

std::expected<std::optional<Frame>, Error> VideoSource::take(bool wait) {
  std::unique_lock lock(shared_->mutex);
  for (;;) {
    // Queued frames come before an error or the end, so what was decoded ahead of a failure is
    // still delivered.
    if (!shared_->queue.empty()) {
      Frame frame = std::move(shared_->queue.front());
      shared_->queue.pop_front();
      lock.unlock();
      shared_->work.notify_one();
      has_target_ = false;
      return frame;
    }
    if (shared_->error) return std::unexpected(*shared_->error);
    if (shared_->ended) {
      ended_ = true;
      return std::nullopt;
    }
    if (shared_->worker_gone) return std::unexpected(Error{Error::Kind::WorkerStopped, {}});
    if (!wait) return std::nullopt;
    shared_->frames.wait(lock);
  }
}

void VideoSource::recycle(std::optional<Frame>& slot) {
  if (!slot) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->give_back(*slot);
  }
  slot.reset();
  shared_->work.notify_one();
}

}  // namespace video
