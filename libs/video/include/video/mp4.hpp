#pragma once
// The MP4 (ISO base media / QuickTime) demuxer: the index of a file's first
// video track, with every sample's place, size, times and sync flag. Only
// the `moov` box is read; sample data stay in the file for the decoder.
// Times are signed counts of 100 ns units (10,000,000 per second).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace video::mp4 {

struct Sample {
  std::uint64_t offset = 0;   // absolute byte offset of the sample's data
  std::int64_t pts = 0;       // presentation time, edit-list shift included
  std::int64_t duration = 0;  // from `stts`
  std::uint32_t size = 0;
  bool sync = false;
};

struct Track {
  // The sample entry's parameter-set NAL units in stored order, each after
  // the four bytes 00 00 00 01.
  std::vector<std::uint8_t> params;
  std::vector<Sample> samples;  // decode order
  std::int64_t duration = 0;    // movie duration from `mvhd`
  std::size_t nal_length_size = 4;  // 1, 2 or 4: the length field before each NAL unit of a sample
  std::uint32_t width = 0;      // from the sample entry, not rounded
  std::uint32_t height = 0;
  std::uint32_t fps_num = 0;    // reduced: frames per second = fps_num / fps_den
  std::uint32_t fps_den = 1;
  bool hevc = false;            // else H.264
  bool has_audio = false;       // some track's handler type is "soun"
};

// The largest `moov` payload read into memory.
inline constexpr std::uint64_t kMaxMoovBytes = 256ull << 20;

// Reads the track of the file at `path`; the file is closed again before it
// returns. Errors are the demuxer's texts ("no readable moov box (not an
// mp4/mov file?)", also for a `moov` that cannot be held in memory, "no
// video track", "malformed {box}", …).
std::expected<Track, std::string> open(const std::filesystem::path& path);

// The track described by a `moov` payload held in memory, of a file of
// `file_length` bytes (which bounds the samples a constant sample size can
// claim). A sample entry over 4096 x 4096 is refused ("video {w} x {h} is
// larger than 4096 x 4096"), and so is a track whose samples would take more
// memory than a `moov` of `kMaxMoovBytes`, or more than can be had
// ("malformed sample table"): never an exception.
std::expected<Track, std::string> parse_moov(std::span<const std::uint8_t> moov, std::uint64_t file_length);

}  // namespace video::mp4
