#pragma once
// Makes one kind of source tiles from the newest frame of each camera
// source: the first eight sources with a camera slot, each with its own look
// and auto-follow, drawn in one GPU pass and published in `SourceThumbs`.
// Runs on the compose thread between two frames.
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gpu_compositor/frames.hpp"
#include "player/compose/tiles.hpp"
#include "vision/follow/tile_follow.hpp"
#include "player/look/look.hpp"
#include "player_engine/pool.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/source_thumbs.hpp"

namespace player_engine {

inline constexpr std::size_t kMaxTiles = 8;

// What the tiles ask of the frame maker; the Composer answers.
class TileDrawer {
 public:
  virtual ~TileDrawer() = default;
  // Makes the GPU compositor when it is still wanted; true when one exists.
  virtual bool ensure_gpu() = 0;
  virtual std::expected<player::compose::DrawnTiles, std::string> draw_tiles(
      TileKind kind, std::span<const player::compose::TileJob> jobs) = 0;
  virtual void drop_tiles(TileKind kind) = 0;
  // The probes still wanted; every other one goes.
  virtual void keep_probes(std::span<const std::uint32_t> ids) = 0;
  // The on-air camera's transform while its auto-follow is on and its look is `look`.
  virtual std::optional<gpu_compositor::Transform> on_air_framing(const player::look::Look& look) = 0;
  // The read-back of GPU-only pictures for the tiles' auto-follow; none without a compositor.
  virtual vision::follow::GpuProbe* gpu_probe() = 0;
};

// A copy of the newest frame of one frame holder.
struct ThumbFrame {
  std::shared_ptr<LatestCamera> holder;
  std::optional<vcam_core::DecodedFrame> frame;
  std::uint64_t seq = 0;  // the holder's frame count when it was copied
};

class TileMaker {
 public:
  TileMaker(std::shared_ptr<Pool> pool, std::shared_ptr<player::setup::CameraCtl> ctl,
            std::shared_ptr<SourceThumbs> thumbs,
            vision::follow::FaceWorker::SetUp detection = &vision::face::os::detector_set_up,
            std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>());

  // True when at least one source had a frame to show. `drawer` null: no GPU.
  bool make(TileKind kind, TileDrawer* drawer, base::Clock::Instant now);
  // Demand for `kind` ended: its strip goes, its signature is forgotten and
  // an empty list is published.
  void stop(TileKind kind, TileDrawer* drawer);
  // Neither kind is made any more: the frame copies and the tiles' follow states go.
  void drop_snapshots() {
    snapshots_.clear();
    follow_.keep({});
  }
  std::size_t snapshot_count() const { return snapshots_.size(); }

 private:
  struct Entry {
    std::string id;
    player::look::Look look;
    vision::follow::Follow follow;
    bool live = false;
    std::size_t holder = 0;  // index into the making's distinct holders
  };
  struct Mark {
    std::string id;
    std::uint64_t frame_seq, rev, look_rev;
    bool operator==(const Mark&) const = default;
  };

  void take_snapshots(const std::vector<std::shared_ptr<LatestCamera>>& holders);
  void publish_empty_once(TileKind kind);

  std::shared_ptr<Pool> pool_;
  std::shared_ptr<player::setup::CameraCtl> ctl_;
  std::shared_ptr<SourceThumbs> thumbs_;
  vision::follow::TileFollow follow_;
  std::vector<ThumbFrame> snapshots_;
  std::array<std::optional<std::vector<Mark>>, 2> signatures_;
};

}  // namespace player_engine
