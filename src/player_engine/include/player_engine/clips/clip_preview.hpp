#pragma once
// The front end's clip preview: one clip file played at its own pace into a
// 270 x 480 RGBA picture, without touching the camera output. A thread of its
// own decodes and draws; the pages read the numbered pictures as they come.
// At most one preview runs at a time.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "api/no_key.hpp"
#include "player_engine/clips/opener.hpp"
#include "player_engine/previews.hpp"

namespace player_engine::clip_preview {

// The wire form of a picture: its number (8 bytes, little-endian), then the bytes.
inline constexpr std::size_t kWireBytes = 8 + kPreviewBytes;

class ClipPreview {
 public:
  // `no_keys`: the clips that play without a key.
  explicit ClipPreview(Opener opener, std::shared_ptr<const api::NoKeys> no_keys = std::make_shared<api::NoKeys>());
  ~ClipPreview();  // stops
  ClipPreview(const ClipPreview&) = delete;
  ClipPreview& operator=(const ClipPreview&) = delete;

  // Stops a running preview, starts one for `clip` and waits until the file
  // has been opened: nothing, the opening error, or "preview stopped".
  std::expected<void, std::string> play(const std::filesystem::path& clip);
  // Stops a running preview and empties the picture; its number stays.
  void stop();
  // The wire form of the picture when one is there and its number is not `seen`.
  std::optional<std::vector<std::uint8_t>> frame_after(std::uint64_t seen) const;
  // The same, waiting up to `wait` for a picture to be drawn or the preview to
  // stop; no wait while no preview plays.
  std::optional<std::vector<std::uint8_t>> next_frame(std::uint64_t seen, std::chrono::milliseconds wait) const;
  // The number of the preview that plays now (one more for each play), 0 when
  // none does: stopped, or at the end of its clip.
  std::uint64_t playing() const { return playing_.load(); }

 private:
  struct Run {
    std::stop_source stop;
    std::thread thread;
  };
  void stop_locked();

  Opener opener_;
  std::shared_ptr<const api::NoKeys> no_keys_;
  std::shared_ptr<FrameSlot> slot_ = std::make_shared<FrameSlot>();
  std::mutex run_mutex_;  // serialises play and stop; held while joining and opening
  std::optional<Run> run_;
  std::uint64_t runs_ = 0;  // under run_mutex_
  // Cleared by the preview thread at the clip's end; the thread is joined before this goes.
  std::atomic<std::uint64_t> playing_{0};
};

// The preview thread's loop: each frame drawn when it is due by its time
// stamp, counted into the slot (waking its readers) and given back to the decoder. Ends at the end
// of the clip, on a decoding error or when a stop is requested (looked at least
// every 20 ms). The last picture stays.
void play_frames(vcam_core::VideoDecoder& decoder, FrameSlot& slot, std::stop_token stop, bool key);

}  // namespace player_engine::clip_preview
