#pragma once
// The studio's own picture sources, built from their set-up and put at the
// front of a Composer's list in the order they are ticked and drawn, which is
// the order their layers lie in, bottom to top: the scene (its back), the
// phone lanes, the camera, the room effects, the clip, the scene's front, the
// overlay and the stinger. Their settings reach them through the Composer's one door
// (`Composer::update`) as the records below; what changes with every frame
// reaches them in the Composer's frame record. The GPU jobs beside the frame
// that read the sources (source tiles, probes, the camera picture alone) run
// on the Composer's compositor. Owned by the compose thread, as the Composer.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "player/compose/camera_effects.hpp"
#include "player/compose/composer.hpp"
#include "player/compose/fx_gpu.hpp"
#include "player/compose/gpu.hpp"
#include "player/compose/overlay_slot.hpp"
#include "player/compose/probes.hpp"
#include "player/compose/scene.hpp"
#include "player/compose/screen_feed.hpp"
#include "player/compose/shown.hpp"
#include "player/compose/stinger.hpp"
#include "player/compose/studio_settings.hpp"
#include "player/compose/tiles.hpp"
#include "player/frame/camera_layer.hpp"
#include "vision/follow/tile_follow.hpp"

namespace player::compose {

// How the studio's own sources are set up.
struct StudioSources {
  std::shared_ptr<OverlaySlot> overlay = std::make_shared<OverlaySlot>();
  // Starts a display capture; empty: a feed that never delivers a frame.
  StartScreenFeed start_screen;
  // Where the camera layer's geometry of each frame goes.
  std::shared_ptr<ShownSlot> shown = std::make_shared<ShownSlot>();
  // The vision workers of the camera stages, and the show cameras' framing.
  VisionSetUp vision;
  ShowFraming show;
  BodyLink body;
  // The phone lanes' GPU pictures; none: no lane holds one.
  std::shared_ptr<PhoneLanes> phones;
  // Opens the videos of a room-effect pack.
  PackOpener pack_opener = platform_pack_opener();
};

class Studio {
 public:
  // Puts the sources at the front of `composer`'s list. The Composer keeps
  // them alive as long as it lists them; the GPU jobs here use `composer`,
  // which outlives the Studio.
  Studio(Composer& composer, StudioSources setup);
  // The place in the Composer's list of a source drawn over the studio's
  // camera, clip and scene and under its overlay and stinger.
  static constexpr std::size_t kUnderTheOverlay = 6;
  ~Studio();
  Studio(const Studio&) = delete;
  Studio& operator=(const Studio&) = delete;

  // What the sources show of their state; they are set through `Composer::update`.
  const frame::CameraLayer& camera_layer() const;
  // Follow settings, power-focus blur and the cut-out's workers.
  const CameraEffects& camera_effects() const;
  const FxGpu& room_effects() const;
  const CpuStinger& cpu_stinger() const;
  SceneShow* scene();
  const std::shared_ptr<OverlaySlot>& overlay() const;

  // Draws the tiles of several sources in one GPU pass (a phone lane without
  // a picture and a job without a frame are left out); an error without a
  // GPU compositor.
  std::expected<DrawnTiles, std::string> thumbnail_pass(gpu_compositor::ThumbSize size, std::span<const TileJob> jobs);
  void drop_thumbs(gpu_compositor::ThumbSize size);
  // The probes the caller still wants (`ids`), the scene editor's of the last
  // second, and with the cut-out or body tracking at work each id with
  // kStageProbeBit; every other probe goes.
  void keep_probes(std::span<const std::uint32_t> ids);
  // The scene editor's probe of `source` (its lane a phone lane or an id of
  // the editor's): the newest finished read-back into `out`, longer side
  // `size`; a new one is asked for a phone lane. False without a GPU
  // compositor or while none is ready.
  bool probe_editor(const vcam_core::DecodedFrame& source, std::uint32_t size, vcam_core::DecodedFrame& out);
  // The tiles' read-back of phone pictures for their auto-follow (probe id:
  // the lane); none without a GPU compositor.
  vision::follow::GpuProbe* tile_probe() { return composer_.gpu() ? &tile_probe_ : nullptr; }
  // The whole picture of a camera frame held only in its phone lane (no
  // bytes): read back on the GPU compositor while one exists, else copied
  // from the lane. False when the lane holds no picture.
  bool phone_picture(const vcam_core::DecodedFrame& camera, vcam_core::DecodedFrame& out);
  // The camera frame alone as a full BGRA output picture, with the camera
  // layer's look (a phone picture held only in its lane read back or copied
  // first); "no camera picture" when the lane holds none.
  std::expected<std::vector<std::uint8_t>, std::string> camera_alone(const vcam_core::DecodedFrame& camera);
  // The on-air camera's transform while its auto-follow is on and its look
  // is `look` (sanitized); nothing otherwise.
  std::optional<gpu_compositor::Transform> on_air_framing(const look::Look& look);

 private:
  struct Parts;  // the sources

  Composer& composer_;
  std::shared_ptr<Parts> parts_;
  std::vector<std::pair<std::uint32_t, base::Clock::Instant>> editor_probes_;  // (id, asked at)
  struct TileProbe final : vision::follow::GpuProbe {
    explicit TileProbe(Studio& s) : studio(s) {}
    bool probe_with(std::uint32_t lane, bool request, std::uint32_t size, vcam_core::DecodedFrame& out) override;
    Studio& studio;
  };
  TileProbe tile_probe_{*this};
};

}  // namespace player::compose
