#pragma once
// The overlay picture painted by the overlay thread and read by the Composer.
#include <cstdint>
#include <mutex>
#include <vector>

namespace player::compose {

struct OverlaySlot {
  std::mutex mutex;
  std::uint64_t seq = 0;            // changes with every new picture
  std::vector<std::uint8_t> rgba;   // 1080 x 1920 premultiplied RGBA; empty when nothing is painted
};

}  // namespace player::compose
