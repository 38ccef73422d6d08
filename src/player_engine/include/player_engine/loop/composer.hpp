#pragma once
// What the compose loop asks of the frame maker. The Composer of the
// composition module implements it; tests and benchmarks use fakes.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "player/compose/settings.hpp"
#include "player/compose/source.hpp"
#include "player/compose/studio_settings.hpp"
#include "player/setup/camera_setup.hpp"
#include "player_engine/cmd.hpp"
#include "player_engine/loop/clip_stage.hpp"
#include "player_engine/loop/neighbours.hpp"
#include "player_engine/loop/scene_cams.hpp"
#include "vcam_core/frame.hpp"
#include "vcam_core/sink.hpp"

namespace player::scene {
class SceneShow;
}

namespace player_engine {

class TileDrawer;

// The frame maker's own settings records.
// The live source changed (or the settings did): `scene_key_changed` asks
// for the transition of a switch between scene and camera or two scenes,
// `saved` being the default one, which a stinger may replace by its own fade.
struct LiveSource {
  const std::optional<std::string>& source_id;
  bool scene_key_changed;
  const player::transition::Transition& saved;
  const player::transition::SceneStinger& stinger;
};
// A director cut is a hard cut: the running transition ends.
struct DropTransition {};
// Shows that scene; nullptr drops the scene show.
struct ShowScene {
  SceneRef scene;
};
// The editor's show, whose inputs the next scene show takes over; none: it opens its own.
struct ShareInputs {
  const player::scene::SceneShow* donor = nullptr;
};
// The cameras the shown scene names with the capture slots that serve them, for the frames to come.
struct SceneCameras {
  std::vector<SceneCamera> cameras;
};

class LoopComposer {
 public:
  virtual ~LoopComposer() = default;

  // Makes one 1080 x 1920 frame (camera, clip, the overlay slot's picture, the
  // shown scene) from the loop's part of the frame record; false when there
  // was nothing to draw.
  virtual std::expected<bool, std::string> compose(player::compose::Frame frame) = 0;
  // The one door of the settings: the frame maker's own records above and
  // its sources' (compose/studio.hpp); a record nobody takes is passed over.
  virtual void update(const player::compose::Settings& settings) = 0;
  virtual bool scene_shown() const = 0;
  // The scene show on the output, whose inputs the editor's show shares; none without one.
  virtual const player::scene::SceneShow* live_show() const { return nullptr; }
  // The editor's read-back of a GPU picture; false without a GPU compositor.
  virtual bool probe_editor(const vcam_core::DecodedFrame& source, std::uint32_t size, vcam_core::DecodedFrame& out) {
    (void)source, (void)size, (void)out;
    return false;
  }
  // The camera sources the shown scene names; none without a scene.
  virtual std::vector<std::string> scene_camera_sources() const { return {}; }

  // The source tiles' side of the frame maker; none: tiles are never drawn.
  virtual TileDrawer* tile_drawer() { return nullptr; }

  // True when the latest frame was drawn on the GPU.
  virtual bool gpu_frame_drawn() const = 0;
  // The lent surface the latest frame was drawn into on the processor, to be
  // pushed as it is; nullptr when the frame is in the composer's buffers.
  virtual vcam_core::SurfaceHandle lent_surface() const { return nullptr; }
  // Draws the latest GPU frame into a sink's surface.
  virtual std::expected<void, std::string> present_surface(vcam_core::SurfaceHandle surface) = 0;
  // Makes the byte buffer of `format` hold the latest frame, reading it back
  // from the GPU when needed. `surface_case`: the frame was meant for a
  // surface, so a missing GPU frame is an error.
  virtual std::expected<void, std::string> prepare_bytes(bool surface_case, vcam_core::PixelFormat format) = 0;
  // Drops the GPU compositor; it is made again when needed.
  virtual void release_gpu() = 0;

  virtual std::span<const std::uint8_t> nv12() const = 0;
  virtual std::span<const std::uint8_t> bgra() const = 0;
  virtual std::span<const std::uint8_t> preview() const = 0;  // 270 x 480 RGBA
  // The small JPEG preview of the NV12 frame as base64 text.
  virtual std::expected<std::string, std::string> preview_jpeg_base64() = 0;
  // The camera frame alone, full size, as JPEG; "no camera picture" when a
  // GPU-only frame cannot be read.
  virtual ShotResult shot(const vcam_core::DecodedFrame& camera) = 0;
  // The 270 x 480 RGBA standby card.
  virtual std::span<const std::uint8_t> standby_preview() = 0;
};

}  // namespace player_engine
