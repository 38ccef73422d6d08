#pragma once
// Decodes the first video track of a file into packed BGRA or NV12 frames with
// FFmpeg.
// Only the `file` protocol is allowed, so a path can never make the decoder
// reach the network or another protocol. One thread at a time uses a decoder.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vcam_core {

// How `FileDecoder::next_frame` writes a frame: packed BGRA rows, or NV12 (the
// luma rows, then the interleaved CbCr rows at half width and half height,
// both rounded up), every row packed.
enum class FrameLayout : std::uint8_t { Bgra, Nv12 };

class FileDecoder {
 public:
  // Largest width or height accepted; checked before anything is decoded.
  static constexpr std::uint32_t kMaxSide = 8192;

  // Opens `path` (bytes as the file system has them) and starts reading at 0.
  static std::expected<std::unique_ptr<FileDecoder>, std::string> open(const std::string& path,
                                                                       FrameLayout layout = FrameLayout::Bgra);
  ~FileDecoder();
  FileDecoder(const FileDecoder&) = delete;
  FileDecoder& operator=(const FileDecoder&) = delete;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // What a frame needs: width x height x 4 for BGRA; for NV12 width x height
  // and the CbCr plane.
  std::uint64_t frame_bytes() const;
  // The colour of NV12 frames, as the file describes it: the BT.709 matrix
  // (else BT.601), and full range (else limited). NV12 keeps the file's range.
  bool bt709() const { return bt709_; }
  bool full_range() const { return full_range_; }
  // The file's duration in 100 ns units; 0 when it has none.
  std::uint64_t duration_100ns() const { return duration_100ns_; }

  // Writes the next frame into the first frame_bytes() bytes of `out` as
  // packed rows, and nothing anywhere else, whatever the width; gives its
  // time in 100 ns units (0 for negative times); nothing at the end of the file.
  std::expected<std::optional<std::uint64_t>, std::string> next_frame(std::span<std::uint8_t> out);
  // Reads on from the first frame at or after `position_100ns`, clamped to
  // the duration. A failed seek leaves the decoder unstarted until one succeeds.
  std::expected<void, std::string> seek(std::uint64_t position_100ns);

 private:
  struct Av;
  FileDecoder();
  std::expected<void, std::string> start_reading(std::uint64_t position_100ns);
  std::expected<std::optional<std::uint64_t>, std::string> decode_one(std::span<std::uint8_t> out);
  // The file's first frame without the frames a codec holds back to put
  // B-frames in order (two or more decoded frames' wait at the start): its
  // key frame is decoded and drained alone, and the next call reads again
  // from that key frame, the frame itself passed over.
  std::expected<std::optional<std::uint64_t>, std::string> first_frame_alone(std::span<std::uint8_t> out);
  // The decoded frame's time in 100 ns units.
  std::int64_t frame_time() const;
  // Converts the decoded frame into `out`; its time, at least 0.
  std::expected<std::optional<std::uint64_t>, std::string> deliver(std::span<std::uint8_t> out, std::int64_t pts);
  // Copies the converted frame's planes, rows without their padding, into `out`.
  void copy_rows(std::span<std::uint8_t> out) const;

  std::unique_ptr<Av> av_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  FrameLayout layout_ = FrameLayout::Bgra;
  bool bt709_ = false;
  bool full_range_ = false;
  std::uint64_t duration_100ns_ = 0;
  bool started_ = false;
  bool flushed_ = false;          // the end of the file was sent to the codec
  std::uint64_t skip_before_ = 0;  // frames before this time (a seek target) are skipped
  bool first_of_file_ = true;      // nothing read since the file was opened
  std::optional<std::uint64_t> read_on_after_;  // the first frame's time, when it was decoded alone
};

}  // namespace vcam_core
