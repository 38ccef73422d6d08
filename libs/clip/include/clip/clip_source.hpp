#pragma once
// An open clip as the renderer reads it: its header and any frame as blocks
// or as pixels. `ClipReader` reads files; tests put sources of their own in.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "clip/clip_header.hpp"

namespace clip {

struct ClipPixels {
  std::vector<std::uint8_t> bytes;  // BC blocks or RGBA8 pixels, rows top to bottom
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class ClipSource {
 public:
  virtual ~ClipSource() = default;
  virtual const ClipHeader& header() const = 0;
  // Frame `index` as its BC blocks, in block rows top to bottom. Safe to
  // call from several threads at once; a failed read leaves the source usable.
  virtual std::expected<ClipPixels, std::string> frame_bc(std::uint32_t index) const = 0;
  // Frame `index` as width × height RGBA8 pixels, no row padding. Same rules.
  virtual std::expected<ClipPixels, std::string> frame_rgba(std::uint32_t index) const = 0;
};

}  // namespace clip
