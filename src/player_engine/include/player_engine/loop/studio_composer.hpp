#pragma once
// The compose loop's frame maker over the Composer of the composition module.
#include <memory>

#include "player/compose/composer.hpp"
#include "player/compose/studio.hpp"
#include "player/scene/feed.hpp"
#include "player/scene/show.hpp"
#include "player/transition/transition.hpp"
#include "player_engine/loop/composer.hpp"
#include "player_engine/loop/tile_maker.hpp"

namespace player_engine {

// What the composer shares with the rest of the player.
struct ComposerShares {
  // The one-off transition queued for a switch, taken at the switch.
  std::shared_ptr<player::transition::NextTransition> next_transition =
      std::make_shared<player::transition::NextTransition>();
  // The live-event tally the scene's widgets show.
  std::shared_ptr<player::scene::LockedFeed> scene_feed = std::make_shared<player::scene::LockedFeed>();
};

class StudioComposer final : public LoopComposer, public TileDrawer {
 public:
  explicit StudioComposer(player::compose::ComposerOptions options, player::compose::StudioSources sources = {},
                          ComposerShares shares = {});

  std::expected<bool, std::string> compose(player::compose::Frame frame) override;
  void update(const player::compose::Settings& settings) override;
  bool scene_shown() const override;
  std::vector<std::string> scene_camera_sources() const override;
  const player::scene::SceneShow* live_show() const override { return show_; }
  bool probe_editor(const vcam_core::DecodedFrame& source, std::uint32_t size, vcam_core::DecodedFrame& out) override {
    return studio_.probe_editor(source, size, out);
  }
  TileDrawer* tile_drawer() override { return this; }
  bool ensure_gpu() override { return composer_.ensure_gpu(); }
  std::expected<player::compose::DrawnTiles, std::string> draw_tiles(
      TileKind kind, std::span<const player::compose::TileJob> jobs) override;
  void drop_tiles(TileKind kind) override;
  void keep_probes(std::span<const std::uint32_t> ids) override { studio_.keep_probes(ids); }
  std::optional<gpu_compositor::Transform> on_air_framing(const player::look::Look& look) override {
    return studio_.on_air_framing(look);
  }
  vision::follow::GpuProbe* gpu_probe() override { return studio_.tile_probe(); }
  bool gpu_frame_drawn() const override;
  vcam_core::SurfaceHandle lent_surface() const override { return composer_.lent_surface(); }
  std::expected<void, std::string> present_surface(vcam_core::SurfaceHandle surface) override;
  std::expected<void, std::string> prepare_bytes(bool surface_case, vcam_core::PixelFormat format) override;
  void release_gpu() override;
  std::span<const std::uint8_t> nv12() const override;
  std::span<const std::uint8_t> bgra() const override;
  std::span<const std::uint8_t> preview() const override;
  std::expected<std::string, std::string> preview_jpeg_base64() override;
  ShotResult shot(const vcam_core::DecodedFrame& camera) override;
  std::span<const std::uint8_t> standby_preview() override;

  player::compose::Composer& composer() { return composer_; }
  player::compose::Studio& studio() { return studio_; }

 private:
  void live_source(const LiveSource& live);
  void show_scene(const SceneRef& scene);

  player::compose::Composer composer_;
  player::compose::Studio studio_;
  player::compose::LoopFlags flags_;  // of the latest frame
  std::vector<std::uint8_t> read_back_bgra_;  // BGRA made from a GPU frame's NV12 read-back
  bool bgra_from_read_back_ = false;
  player::scene::SceneShow* show_ = nullptr;  // the composer's scene show, while there is one
  const player::scene::SceneShow* donor_ = nullptr;  // the editor's show, while there is one
  std::vector<SceneCamera> scene_cameras_;
  ComposerShares shares_;  // none null
};

}  // namespace player_engine
