#pragma once
// The front end's clip preview: one clip file played at its own pace into a
// 270 x 480 RGBA picture, without touching the camera output. A thread of its
// own decodes and draws; the pages poll the numbered picture. At most one
// preview runs at a time.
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
#include "player/engine/clips/opener.hpp"
#include "player/engine/previews.hpp"

namespace player::engine::clip_preview {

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
};

// The preview thread's loop: each frame drawn when it is due by its time
// stamp, counted into the slot and given back to the decoder. Ends at the end
// of the clip, on a decoding error or when a stop is requested (looked at least
// every 20 ms). The last picture stays.
void play_frames(vcam_core::VideoDecoder& decoder, FrameSlot& slot, std::stop_token stop, bool key);

}  // namespace player::engine::clip_preview
