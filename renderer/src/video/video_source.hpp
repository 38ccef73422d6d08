#pragma once
// A video that the stage plays by position: loops and shield videos. The
// frames come decoded as NV12 from a worker thread of the source's own.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace scenewright::video {

struct VideoInfo {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t duration_100ns = 0;  // 0: the video has no length
  bool bt709 = false;                // else BT.601
  bool full_range = false;           // else limited range
};

// One decoded frame: the luma rows, then the CbCr rows at half width and half
// height (rounded up), every row packed.
struct VideoFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t time_100ns = 0;  // presentation time
  std::vector<std::uint8_t> nv12;

  std::uint32_t chroma_width() const { return (width + 1) / 2; }
  std::uint32_t chroma_height() const { return (height + 1) / 2; }
  std::span<const std::uint8_t> luma() const { return std::span(nv12).first(std::size_t{width} * height); }
  std::span<const std::uint8_t> chroma() const { return std::span(nv12).subspan(std::size_t{width} * height); }
};

using SharedFrame = std::shared_ptr<const VideoFrame>;

class VideoSource {
 public:
  virtual ~VideoSource() = default;
  // Waits until the frame shown at `seconds` is decoded.
  virtual std::expected<SharedFrame, std::string> frame_at(double seconds) = 0;
  // The newest decoded frame without waiting (nullptr before the first), and
  // asks for the one at `seconds`.
  virtual std::expected<SharedFrame, std::string> try_frame_at(double seconds) = 0;
};

struct OpenedVideo {
  std::unique_ptr<VideoSource> source;
  VideoInfo info;
};

// Opens a video file; blocks while the file is read. The error text is shown
// to the user unchanged.
using VideoOpener = std::function<std::expected<OpenedVideo, std::string>(const std::filesystem::path&)>;

// Opens an MP4 file with its own decode thread.
std::expected<OpenedVideo, std::string> open_video_file(const std::filesystem::path& path);

}  // namespace scenewright::video
