#pragma once
// Opening videos off the frame's thread: each opener thread opens one file
// and sends exactly one answer. The threads, and the decode workers of the
// videos they open, belong to the `OpenerThreads` that started them and are
// joined when it is dropped, after every video it opened.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "base/channel.hpp"
#include "base/thread_keeper.hpp"
#include "video/video_source.hpp"

namespace renderer::video {

// A loop or shield video, decoding ahead on its own thread.
using OpenedVideo = ::video::VideoSource;

// Opens a video file, its decode worker handed to `decode_threads`; blocks
// while the file is read. The error text is shown to the user unchanged.
using VideoOpener = std::function<std::expected<OpenedVideo, std::string>(const std::filesystem::path&,
                                                                          base::ThreadKeeper& decode_threads)>;

// Opens a video file as a source; an open error becomes its display text.
std::expected<OpenedVideo, std::string> open_loop_video(const std::filesystem::path& path,
                                                        base::ThreadKeeper& decode_threads);

using OpenAnswer = std::expected<OpenedVideo, std::string>;

// The opener has not answered yet.
struct NotYet {};
// The opener ended without an answer.
struct NoAnswer {};
using Collected = std::variant<NotYet, NoAnswer, OpenAnswer>;

// The receiving end of one opener. Dropping it drops a later answer (the
// opened video is then closed on the opener's thread).
class PendingOpen {
 public:
  explicit PendingOpen(std::shared_ptr<base::Channel<OpenAnswer>> channel) : channel_(std::move(channel)) {}
  PendingOpen(PendingOpen&&) noexcept = default;
  PendingOpen& operator=(PendingOpen&& other) noexcept;
  ~PendingOpen();

  // The answer; `wait` blocks until there is one (or the opener ended).
  Collected collect(bool wait);

 private:
  std::shared_ptr<base::Channel<OpenAnswer>> channel_;
};

class OpenerThreads {
 public:
  explicit OpenerThreads(VideoOpener opener) : opener_(std::move(opener)) {}
  // Starts a thread opening `path`; a thread that cannot start ends the program.
  PendingOpen open(const std::filesystem::path& path);

 private:
  VideoOpener opener_;
  // Joined after the opener threads, whose last answers close their videos.
  base::ThreadKeeper decode_threads_;
  base::ThreadKeeper threads_;
};

}  // namespace renderer::video
