#pragma once
// A room-effect pack on the GPU path: keeps the compositor's effect slots in
// step with the active pack, feeds the pack's videos, grades, moves the
// camera and places the body-bound layers each frame. Owned by the compose
// thread. Effect videos decode on their own threads; dropping one sets its
// stop and hands its thread to the vision thread keeper, so nothing here
// waits for a decode.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "player/compose/body_fx.hpp"
#include "player/compose/gpu.hpp"
#include "player/fxvideo/video.hpp"
#include "player/roomfx/pack.hpp"

namespace player::compose {

// Opens a pack's videos inside its folder; the platform's decoder unless a test scripts one.
using PackOpener = std::function<fxvideo::Opener(const std::filesystem::path& pack_dir)>;
PackOpener platform_pack_opener();

// The camera placement moved by a pack's camera move: position offset plus
// position times scale, size times scale.
gpu_compositor::Transform moved(const gpu_compositor::Transform& place, const roomfx::Cam& cam);
// A pack's grade as the compositor takes it.
Grade grade_of(const roomfx::Grade& grade);

class FxGpu {
 public:
  // `threads`: the keeper the effect videos' threads are handed to, the
  // owner's; none given: one of its own, which waits for them when it goes.
  explicit FxGpu(PackOpener opener = platform_pack_opener(),
                 std::shared_ptr<base::ThreadKeeper> threads = std::make_shared<base::ThreadKeeper>());
  ~FxGpu();
  FxGpu(const FxGpu&) = delete;
  FxGpu& operator=(const FxGpu&) = delete;

  // A frame with room effects: `pack` at `ms` milliseconds of its play.
  // Gives the camera placement after the pack's camera move.
  gpu_compositor::Transform frame(GpuCompositor& gpu, const std::shared_ptr<const roomfx::Pack>& pack,
                                  std::uint64_t ms, const gpu_compositor::Transform& camera, const BodyInputs& body);
  // A frame without room effects: what a pack left is cleared, the grade turned off.
  void clear(GpuCompositor& gpu);
  // The compositor that held the pack is gone: the videos stop, nothing is loaded.
  void forget();

  const std::shared_ptr<const roomfx::Pack>& loaded() const { return loaded_; }
  std::size_t running_videos() const { return videos_.size(); }

 private:
  struct Running {
    std::size_t layer;   // in the pack
    std::size_t target;  // clip slot 0 or 1, or the fill's
    fxvideo::Video video;
    bool sink_given = false;
  };

  void change(GpuCompositor& gpu, const std::shared_ptr<const roomfx::Pack>& pack);
  void videos_off(GpuCompositor& gpu);
  void feed_videos(GpuCompositor& gpu);
  std::expected<void, std::string> upload(GpuCompositor& gpu, const Running& running, const fxvideo::Frame& frame);

  PackOpener opener_;
  std::shared_ptr<base::ThreadKeeper> threads_;  // outlives videos_
  fxvideo::Options video_options_;
  std::shared_ptr<const roomfx::Pack> loaded_;
  std::vector<Running> videos_;
};

}  // namespace player::compose
