#pragma once
// What the video library tells about an open video, and its errors.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace video {

struct VideoInfo {
  std::string_view decoder;   // names the decoding session, e.g. "libavcodec software"
  std::int64_t duration = 0;  // movie duration, 100 ns units
  std::int64_t start = 0;     // presentation time of the first decoded picture
  std::uint32_t width = 0;    // even
  std::uint32_t height = 0;   // even
  std::uint32_t fps_num = 0;  // frames per second = fps_num / fps_den
  std::uint32_t fps_den = 1;
  bool bt709 = false;         // BT.709 colour matrix (picture height 720 or more), else BT.601
  bool full_range = false;    // always false: pictures are handed out in video range
  bool has_audio = false;
  bool hardware = false;

  // `t` moved onto the frame grid when it lies within 1 ms of a frame's start.
  std::int64_t snap(std::int64_t t) const;
};

// One decoded picture, 8-bit NV12: width × height luma bytes, then height/2
// rows of width bytes of interleaved Cb, Cr.
struct Frame {
  std::vector<std::uint8_t> data;
  std::int64_t pts = 0;       // possibly snapped to the frame grid
  std::int64_t duration = 0;
  std::uint32_t width = 0;    // even
  std::uint32_t height = 0;   // even
};

struct Error {
  enum class Kind : std::uint8_t { Open, Decode, WorkerStopped, EndOfStream, Unsupported };
  Kind kind = Kind::Open;
  std::string text;  // the cause, for Open, Decode and Unsupported

  static Error open(std::string text) { return {Kind::Open, std::move(text)}; }
  static Error decode(std::string text) { return {Kind::Decode, std::move(text)}; }

  // "video open: {}", "video decode: {}", "video worker stopped",
  // "video end of stream", "video unsupported: {}".
  std::string display() const;
  bool operator==(const Error&) const = default;
};

}  // namespace video
