#pragma once
// The GPU side jobs of the Composer besides the frame: the phone lanes'
// pictures, the thumbnail pass over several sources, and the jobs it draws.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <functional>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "gpu_compositor/frames.hpp"
#include "gpu_compositor/transform.hpp"
#include "vcam_core/frame.hpp"

namespace player::compose {

inline constexpr std::uint32_t kPhoneLanes = 4;

// The phone lanes' pictures that live on the GPU. A lane's lock is held for
// as long as its picture is drawn or read.
class PhoneLanes {
 public:
  virtual ~PhoneLanes() = default;
  // Calls `use` with the lane's GPU picture, or none, under the lane's lock;
  // a lane above 3 has none.
  virtual void with_lane(std::uint32_t lane, const std::function<void(const gpu_compositor::PhoneFrame*)>& use) = 0;
};

// Holds the locks of `lanes` (ascending, each once) all at once, nesting,
// and calls `use` with the picture each lane holds (absent: none).
void with_frames(PhoneLanes* phones, std::span<const std::uint32_t> lanes,
                 const std::function<void(const std::map<std::uint32_t, gpu_compositor::PhoneFrame>&)>& use);

// Copies lane `lane`'s picture from its store into `out` as packed BGRA rows,
// the form the processor path draws; false when the lane holds none.
bool copy_lane(PhoneLanes* phones, std::uint32_t lane, vcam_core::DecodedFrame& out);

// One source of the thumbnail pass: its newest frame (no bytes: a phone
// picture on the GPU) and its placement.
struct TileJob {
  const vcam_core::DecodedFrame* frame = nullptr;
  gpu_compositor::Transform place;
};
// The indices of the jobs drawn, each with its RGBA tile.
using DrawnTiles = std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>>;

}  // namespace player::compose
