#pragma once
// Where composed frames go: the virtual-camera sink and anything that wraps it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

#include "vcam_core/frame.hpp"

namespace vcam_core {

// A GPU-shareable surface lent by a sink, opaque to everyone but the sink and
// the compositor that draws into it. Valid until it is pushed or until the
// next `acquire_surface`.
using SurfaceHandle = void*;

// A lent surface whose BGRA pixels the producer writes itself: `stride`
// bytes from one row to the next.
struct SurfacePixels {
  SurfaceHandle surface = nullptr;
  std::span<std::uint8_t> bytes;
  std::size_t stride = 0;
};

class VideoSink {
 public:
  virtual ~VideoSink() = default;

  // Writes one frame of bytes; the sink does not keep them.
  virtual std::expected<void, std::string> push(const SinkFrame& frame) = 0;
  // The producer has nothing to show; the camera may show its standby picture.
  virtual std::expected<void, std::string> set_idle() = 0;
  virtual std::string name() const = 0;
  // The layout `push` expects.
  virtual PixelFormat format() const = 0;
  // True for a live output that takes frames at its own steady rate, so the
  // producer presents on a fixed 30 fps grid.
  virtual bool paced() const = 0;
  virtual bool takes_surfaces() const = 0;
  // A surface of the sink's size to draw the next frame into; nullptr for none.
  virtual SurfaceHandle acquire_surface() = 0;
  // Hands back a lent surface, drawn, for output.
  virtual std::expected<void, std::string> push_surface(SurfaceHandle surface) = 0;
  // A surface of the sink's size whose pixels a frame made on the processor
  // is drawn straight into, then handed back with `push_surface`; none when
  // this sink lends none that way (the frame then goes through `push`). After
  // the push its pixels may still be read, unchanged, until the next
  // `acquire_surface` or `acquire_pixels`.
  virtual std::optional<SurfacePixels> acquire_pixels() { return std::nullopt; }
};

}  // namespace vcam_core
