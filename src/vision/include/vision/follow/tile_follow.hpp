#pragma once
// Auto-follow for the source thumbnails: one Follower per source, kept while
// its thumbnail is drawn, and handed to the live layer when its source goes
// live so that the framing continues without a jump.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vision/follow/follower.hpp"

namespace vision::follow {

// The compositor's read-back of pictures that exist only on the GPU.
class GpuProbe {
 public:
  virtual ~GpuProbe() = default;
  // Moves the last finished read-back of phone lane `lane` into `out` (BGRA,
  // the longer side `size`) and answers whether there was one; with `request`
  // set it also asks for a new read-back of the lane's current picture.
  virtual bool probe_with(std::uint32_t lane, bool request, std::uint32_t size, vcam_core::DecodedFrame& out) = 0;
};

struct Tile {
  Follower follower;
  std::string key;                 // the source's identifier
  vcam_core::DecodedFrame probe;   // the last read-back of a GPU-only picture
  std::optional<Instant> probed;   // when a read-back was last asked for
};

class TileFollow {
 public:
  // `threads`: the keeper of the tiles' face workers, the owner's; none
  // given: one of its own, which waits for the threads when it goes.
  explicit TileFollow(FaceWorker::SetUp detection = &face::os::detector_set_up,
                      std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>());

  // The crop window of the source's thumbnail. A frame without bytes lives
  // only on the GPU: its read-back is asked for at most once per tile interval
  // and used when one is ready; without a compositor nothing is asked.
  player::look::Window view(std::string_view key, const Follow& follow, const vcam_core::DecodedFrame& frame,
                    const player::look::Look& look, Instant now, GpuProbe* compositor);
  // Removes the source's tile and gives its Follower, ready for the live layer.
  std::optional<Follower> take(std::string_view key);
  // Drops the tiles of every other source, stopping their face workers.
  void keep(std::span<const std::string> keys);

  std::vector<std::string> keys() const;

 private:
  FaceWorker::SetUp detection_;
  std::shared_ptr<base::ThreadKeeper> threads_;
  std::vector<Tile> tiles_;
};

}  // namespace vision::follow
