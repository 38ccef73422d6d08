#pragma once
// The decoder interface the video source's worker drives: one open video,
// decoded sample by sample into 8-bit NV12 pictures handed out in
// presentation order. An implementation is used by one thread at a time and
// may be moved to another thread.
#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "video/video_info.hpp"

namespace video::backend {

// One picture handed out by `next`, 100 ns units.
struct Picture {
  std::int64_t pts = 0;
  std::int64_t duration = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The description of the video; `start` becomes the first handed-out
  // picture's time once there is one.
  virtual VideoInfo info() const = 0;
  // Moves decoding to the sync sample at or before `time` (sample 0 when
  // none is); pictures not yet handed out are dropped. Errors are `Decode`.
  virtual std::expected<void, Error> seek(std::int64_t time) = 0;
  // Decodes until the next picture in presentation order and writes it
  // into `frame` (width × height luma bytes, then height/2 rows of width
  // bytes of interleaved Cb, Cr); none at the end. A `Decode` error leaves the
  // decoder usable: the failed sample is consumed and the next call goes on.
  virtual std::expected<std::optional<Picture>, Error> next(std::vector<std::uint8_t>& frame) = 0;
};

}  // namespace video::backend
