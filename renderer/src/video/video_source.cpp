/*
 * Decodes a video file on a thread of its own and hands out the frame that belongs to a position.
 * A caller's request is a wanted position and a raised counter under the mutex; the worker copies
 * both, lets the Cursor decode without the lock, then stores the result and the number it
 * answered. Readers share the latest result, which may be an error, and the same condition
 * variable wakes both sides.
 */
#include "video/video_source.hpp"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "base/thread.hpp"
#include "vcam_core/file_decoder.hpp"

namespace scenewright::video {
namespace {

// A position further ahead than this is sought rather than decoded through.
constexpr std::uint64_t kDecodeAhead100ns = 20'000'000;

// 2.5 s becomes 25,000,000. Negative values and NaN fail the comparison and become 0, which keeps
// them out of the unsigned cast.
std::uint64_t to_100ns(double seconds) { return seconds > 0 ? static_cast<std::uint64_t>(seconds * 1e7) : 0; }

// The decoder's place in the file: the frame shown now and the one after it.
// Only the worker thread uses it.
class Cursor {
 public:
  explicit Cursor(std::unique_ptr<vcam_core::FileDecoder> decoder) : decoder_(std::move(decoder)) {}

  // The last frame whose time is at or before `position` (the first frame
  // after a seek when none is).
  std::expected<SharedFrame, std::string> frame_at(std::uint64_t position) {
    // Seeks on the first call, when the position went back, as at a loop's wrap, or when it is
    // over 2 s past the current frame. From a frame at 1 s, 2.9 s is decoded through and 3.1 s is
    // sought.
    if (!current_ || position < current_->time_100ns || position > current_->time_100ns + kDecodeAhead100ns) {
      if (auto restarted = restart(position); !restarted) return std::unexpected(restarted.error());
    }
    while (true) {
      if (!ahead_) {
        auto next = decode();
        if (!next) return std::unexpected(next.error());
        if (!*next) break;  // the end: the last frame stays
        ahead_ = std::move(*next);
      }
      // With frames at 0, 400,000 and 800,000, position 500,000 stops here with 400,000 current.
      // The frame at 800,000 stays in ahead_ for the next call, since the decoder has already
      // passed it.
      if (ahead_->time_100ns > position) break;
      current_ = std::exchange(ahead_, nullptr);
    }
    return current_;
  }

 private:
  // Drops ahead_, which belongs to the old place, and seeks. If nothing can be decoded from the
  // position, as past the end, it starts over from 0.
  std::expected<void, std::string> restart(std::uint64_t position) {
    ahead_.reset();
    for (std::uint64_t from : {position, std::uint64_t{0}}) {
      if (auto sought = decoder_->seek(from); !sought) return sought;
      auto first = decode();
      if (!first) return std::unexpected(first.error());
      if (*first) {
        current_ = std::move(*first);
        return {};
      }
    }
    return std::unexpected("the video has no frames");
  }

  std::expected<SharedFrame, std::string> decode() {
    // A new buffer for each frame, because readers may still hold the earlier ones. A null result
    // means the end of the file, not an error.
    auto frame = std::make_shared<VideoFrame>();
    frame->width = decoder_->width();
    frame->height = decoder_->height();
    frame->nv12.resize(decoder_->frame_bytes());
    auto time = decoder_->next_frame(frame->nv12);
    if (!time) return std::unexpected(time.error());
    if (!*time) return SharedFrame{};
    frame->time_100ns = **time;
    return frame;
  }

  std::unique_ptr<vcam_core::FileDecoder> decoder_;
  SharedFrame current_;
  SharedFrame ahead_;
};

// Positions go to the worker one request at a time; the newest answer stays
// for the frame to take.
class FileVideoSource final : public VideoSource {
 public:
  explicit FileVideoSource(std::unique_ptr<vcam_core::FileDecoder> decoder) : cursor_(std::move(decoder)) {}
  // The worker uses this object's members, so it is joined before they are destroyed; a decode
  // under way is finished first.
  ~FileVideoSource() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  // The thread keeps a pointer to this object, which therefore must not move once started.
  std::expected<void, std::string> start() {
    auto worker = base::spawn_thread("video decode", [this] { work(); });
    if (!worker) return std::unexpected(worker.error());
    worker_ = std::move(*worker);
    return {};
  }

  std::expected<SharedFrame, std::string> frame_at(double seconds) override {
    std::unique_lock lock(mutex_);
    const std::uint64_t request = ask(seconds);
    // A worker that ended leaves the wait with what it has.
    changed_.wait(lock, [&] { return answered_ >= request || worker_ended_; });
    return latest_;
  }

  std::expected<SharedFrame, std::string> try_frame_at(double seconds) override {
    std::lock_guard lock(mutex_);
    // Asks only when the last request is answered, so a slow decode is not chased by a request per
    // call; until then the given position is dropped.
    if (answered_ == asked_) ask(seconds);
    return latest_;
  }

 private:
  // Under the lock.
  std::uint64_t ask(double seconds) {
    wanted_ = to_100ns(seconds);
    changed_.notify_all();
    return ++asked_;
  }

  void work() {
    struct EndedAtExit {
      FileVideoSource& source;
      ~EndedAtExit() {
        std::lock_guard lock(source.mutex_);
        source.worker_ended_ = true;
        source.changed_.notify_all();
      }
    } ended_at_exit{*this};
    // Declared after ended_at_exit and so released before it: its destructor locks the same mutex
    // and would deadlock otherwise.
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return stopping_ || answered_ < asked_; });
      if (stopping_) return;
      const std::uint64_t request = asked_;
      const std::uint64_t position = wanted_;
      lock.unlock();
      auto frame = cursor_.frame_at(position);
      lock.lock();
      latest_ = std::move(frame);
      // The number taken before decoding, not asked_: if request 4 came in during 3, answered_
      // becomes 3 and the loop runs again for 4.
      answered_ = request;
      changed_.notify_all();
    }
  }

  Cursor cursor_;  // the worker's alone
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t wanted_ = 0;
  std::uint64_t asked_ = 0;
  std::uint64_t answered_ = 0;
  std::expected<SharedFrame, std::string> latest_ = SharedFrame{};
  bool stopping_ = false;
  bool worker_ended_ = false;
  std::thread worker_;
};

}  // namespace

std::expected<OpenedVideo, std::string> open_video_file(const std::filesystem::path& path) {
  auto decoder = vcam_core::FileDecoder::open(path.string(), vcam_core::FrameLayout::Nv12);
  if (!decoder) return std::unexpected(decoder.error());
  const VideoInfo info{(*decoder)->width(), (*decoder)->height(), (*decoder)->duration_100ns(), (*decoder)->bt709(),
                       (*decoder)->full_range()};
  auto source = std::make_unique<FileVideoSource>(std::move(*decoder));
  if (auto started = source->start(); !started) return std::unexpected(started.error());
  return OpenedVideo{std::move(source), info};
}

}  // namespace scenewright::video
