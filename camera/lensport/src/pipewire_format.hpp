#pragma once
// What the camera's PipeWire node offers and how a frame fills one of its
// buffers: the device's three sizes at its frame rate, as BGRx (a plain copy
// of the served rows) or NV12 (converted on the way, for consumers that only
// take YUV).
#include <spa/buffer/buffer.h>
#include <spa/pod/builder.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "camcore/surface.hpp"

namespace lensport::pipewire {

enum class Pixels { bgrx, nv12 };

struct VideoFormat {
  long width = 0, height = 0;
  Pixels pixels = Pixels::bgrx;
  friend bool operator==(const VideoFormat&, const VideoFormat&) = default;
};

// One EnumFormat parameter per size of the device, in the device's order (its
// default size first, so a consumer that asks for nothing gets that one).
std::vector<const spa_pod*> offered_formats(spa_pod_builder& builder);
// The format a link settled on; nothing when it is not one the node offers.
std::optional<VideoFormat> parse_format(const spa_pod* format);
// The buffers the node needs for `format`: shared memory, one block per plane.
const spa_pod* buffer_params(spa_pod_builder& builder, const VideoFormat& format);
// A header on every buffer, for the presentation time.
const spa_pod* header_meta(spa_pod_builder& builder);

// Writes `frame` into `buffer` in `format`, scaled letterboxed when its size
// differs; `scratch` holds the scaled picture on the way to NV12. False when
// the buffer is not mapped or too small.
bool fill(spa_buffer& buffer, const VideoFormat& format, const camcore::SharedSurface& frame,
          std::vector<std::uint8_t>& scratch);

}  // namespace lensport::pipewire
