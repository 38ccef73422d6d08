#pragma once
// A playing video file as the renderer sees it: asked once per rendered frame
// for the picture at a time in seconds, it answers from a small window of
// frames a worker thread of its own decodes ahead. The source decides by
// itself when a jump in time needs a seek, recycles its nine frame buffers
// and reports the decoder's failures as `Error` values. Used by one owner
// thread; destroying it returns at once and leaves the worker to the keeper
// it was opened with (its owner's), which joins it once it has finished.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/thread_keeper.hpp"
#include "video/backend.hpp"
#include "video/video_info.hpp"

namespace video {

namespace source {
struct Shared;
}

// Opens the decoder of a file; runs on the worker thread.
using BackendOpener =
    std::function<std::expected<std::unique_ptr<backend::Backend>, Error>(const std::filesystem::path&)>;

class VideoSource {
 public:
  // Blocks until the worker has opened `path` and decoded its first picture
  // (queued when this returns), or failed. `open_backend` stands in for the
  // file decoder in tests. The worker thread goes to `threads`, which must
  // outlive the source: its end waits for the worker, which ends once the
  // source is gone.
  static std::expected<VideoSource, Error> open(const std::filesystem::path& path, base::ThreadKeeper& threads);
  static std::expected<VideoSource, Error> open(const std::filesystem::path& path, BackendOpener open_backend,
                                                base::ThreadKeeper& threads);

  VideoSource(VideoSource&& other) noexcept;
  // Lets go of this source's worker first, as destruction does.
  VideoSource& operator=(VideoSource&& other) noexcept;
  VideoSource(const VideoSource&) = delete;
  ~VideoSource();

  // The frame to show at `seconds`, waiting for the worker when it is not
  // decoded yet; `EndOfStream` when there is no frame at all. The frame stays
  // valid until the next call on the source.
  std::expected<const Frame*, Error> frame_at(double seconds);
  // Never waits: the best frame already decoded, or nullptr.
  std::expected<const Frame*, Error> try_frame_at(double seconds);

  const VideoInfo& info() const { return info_; }

 private:
  VideoSource(VideoInfo info, std::shared_ptr<source::Shared> shared);

  // Stops the worker without waiting for it and hands it back its buffers.
  void let_go();
  std::expected<const Frame*, Error> choose(std::int64_t t, bool wait);
  bool should_seek(std::int64_t t) const;
  void request_seek(std::int64_t t);
  // The oldest queued frame; none at the end (or, not waiting, when none is decoded yet).
  std::expected<std::optional<Frame>, Error> take(bool wait);
  // Hands the slot's buffer back to the worker.
  void recycle(std::optional<Frame>& slot);

  VideoInfo info_;
  std::shared_ptr<source::Shared> shared_;
  bool has_target_ = false;
  std::int64_t last_target_ = 0;  // the last seek's time, until its first frame arrives
  std::optional<Frame> prev_, current_, next_;
  bool ended_ = false;  // the last take found the worker at the end
};

}  // namespace video
