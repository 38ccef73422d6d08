#pragma once
// Clip files: a 40-byte little-endian header ("SHOWCLIP", version 1, width,
// height, fps, frame count, format 1 = BC1 or 3 = BC3, table offset), a table
// of (offset, length) per frame, and each frame as one snappy raw block of
// the frame's BC blocks. The reader keeps the file open for its whole life;
// frames may be read from several threads at once, only the seek and read of
// a frame's bytes are serialised. Every size read from the file is checked
// against the file's length, the frame count against kMostClipFrames and a
// frame's size against the kMostClipSide picture cap, before anything is
// allocated for it; a failed allocation is returned as an error. The file is
// opened with `base::open_regular`.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "clip/clip_source.hpp"

namespace clip {

class ClipReader final : public ClipSource {
 public:
  // Errors: "{path}: {system error}" when the file, its header or its table
  // cannot be read or held, "{path}: not a regular file", "{path}: not a
  // finished clip file" for another magic, version or format, "{path}: {n}
  // frames, more than the 216000 a clip may hold".
  static std::expected<ClipReader, std::string> open(const std::filesystem::path& path);

  ClipReader(ClipReader&& other) noexcept;
  ClipReader& operator=(ClipReader&&) = delete;

  const ClipHeader& header() const override { return header_; }
  // Errors: "frame {i} out of range", "clip frame {w} x {h} is larger than
  // 4096 x 4096", the read's error text, the snappy error text (also for a
  // block longer or shorter than snappy could make of the frame), "frame {i}
  // holds {n} bytes, expected {m}".
  std::expected<ClipPixels, std::string> frame_bc(std::uint32_t index) const override;
  std::expected<ClipPixels, std::string> frame_rgba(std::uint32_t index) const override;

 private:
  struct Entry {
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
  };
  ClipReader(base::OwnedFd file, std::uint64_t file_length, ClipHeader header, std::vector<Entry> table);
  // The entry's bytes, refused when longer than `longest`.
  std::expected<std::vector<std::uint8_t>, std::string> read_entry(const Entry& entry, std::size_t longest) const;

  mutable std::mutex file_lock_;  // the file position, across one frame's seek and read
  base::OwnedFd file_;
  std::uint64_t file_length_ = 0;
  ClipHeader header_;
  std::vector<Entry> table_;
};

}  // namespace clip
