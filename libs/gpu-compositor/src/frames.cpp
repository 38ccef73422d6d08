/*
 * Rejects a BGRA frame with a side out of range or too few bytes for its size.
 */
#include "gpu_compositor/frames.hpp"

#include <fmt/format.h>

namespace gpu_compositor {

std::expected<void, std::string> check_frame(const BgraFrame& frame) {
  if (frame.width < 1 || frame.width > kMaxFrameSide || frame.height < 1 || frame.height > kMaxFrameSide)
    return std::unexpected(fmt::format("frame size {}x{} out of range", frame.width, frame.height));
  // More bytes than needed pass; 4x2 pixels need 32.
  if (frame.bytes.size() < std::size_t{frame.width} * frame.height * 4)
    return std::unexpected(std::string("short BGRA frame"));
  return {};
}

}  // namespace gpu_compositor
