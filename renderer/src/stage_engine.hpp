#pragma once
// `StageEngine`: everything the stage draws, held on the thread that makes
// the frames (the event loop's, or a headless run's). Each frame stacks the
// background loop, the 3-D picture, the shield video, the overlay and the
// full-screen hint onto the target in one composite pass. Failures never stop
// the stage: each becomes a text in `pending_errors`, which the caller sends
// as error replies.
//
// Built so far: backgrounds of kind none, the composite, the overlay with
// its requests and the full-screen hint. Loops, worlds, shields, the 3-D
// nickname and the battle scene join through the same frame as they are built.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composite.hpp"
#include "gpu/gpu.hpp"
#include "layer_plan.hpp"
#include "overlay/overlay_layer.hpp"
#include "overlay_requests.hpp"
#include "scene_renderer.hpp"
#include "settings_records.hpp"
#include "stage_overlay/battle.hpp"

namespace scenewright {

// What the renderer's current scene is, for the frame.
enum class SceneMode : std::uint8_t { None, WorldClassic, WorldCinematic, NicknameScene };

// The background a committed settings message shows; equal keys need no reload.
struct BackgroundKey {
  std::filesystem::path assets_dir;
  BackgroundKind kind = BackgroundKind::None;
  std::string id;
  friend bool operator==(const BackgroundKey&, const BackgroundKey&) = default;
};

class StageEngine {
 public:
  // For a target of `width` x `height` (above 0) in `surface_format`.
  // `blocking` (headless runs only) makes frames wait for what they show
  // instead of showing what is ready. Without a renderer the stage makes
  // its 3-D renderer.
  static std::expected<StageEngine, std::string> create(const gpu::Gpu& gpu, std::uint32_t width,
                                                        std::uint32_t height, gpu::TextureFormat surface_format,
                                                        bool blocking,
                                                        std::unique_ptr<Renderer> renderer = nullptr);

  std::expected<void, std::string> resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);

  // Draws one frame at stage time `t` into `target` and submits it; the
  // caller presents. The error is a failure of the GPU layer itself.
  std::expected<void, std::string> frame(const gpu::Gpu& gpu, const gpu::TextureView& target, float t);

  // Takes a settings message. True: committed; false: the background was
  // refused, its error queued, and nothing of the message applied.
  bool apply_settings(const gpu::Gpu& gpu, const Monitor& monitor, const std::filesystem::path& assets_dir, float t);

  // Builds the full-screen hint; false when there is none to show.
  bool show_hint(const gpu::Gpu& gpu);
  // Warms the nickname's 3-D text so that its first frame does not stall.
  void prewarm_nickname(const gpu::Gpu& gpu);

  // Each replaces its input and hands the overlay its new request.
  void set_battle(stage_overlay::model::BattleState battle);
  void set_now_playing(std::optional<stage_overlay::model::NowPlaying> now_playing);
  // Hands the overlay the request for the stage as it is now; only a changed
  // request reaches the painter.
  void refresh_overlay();

  // The queued error texts, oldest first; the queue is left empty.
  std::vector<std::string> take_errors();

  Renderer& renderer() { return *renderer_; }
  const std::optional<Monitor>& committed_settings() const { return committed_; }
  SceneMode scene_mode() const { return scene_mode_; }
  const std::optional<overlay::OverlayRequest>& overlay_request() const { return overlay_->last_request(); }
  // The overlay picture shows in the frames from now on.
  bool overlay_shown() const { return overlay_content_; }
  const gpu::Texture& overlay_texture() const { return overlay_texture_; }
  const gpu::Texture& hint_texture() const { return hint_texture_; }

  // Set by the caller when `show_hint` succeeded; the hint shows for five
  // stage seconds from `hint_since`.
  bool hint_shown = false;
  float hint_since = 0.0f;

 private:
  StageEngine() = default;
  std::expected<void, std::string> make_engine_target(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);
  void commit_settings(const Monitor& monitor, const BackgroundKey& key);
  EngineLayer engine_layer() const;
  std::expected<void, std::string> take_overlay(const gpu::Gpu& gpu);

  std::unique_ptr<Renderer> renderer_;
  Composite composite_;
  gpu::Texture engine_target_;     // "stage engine": the renderer draws into its sRGB view
  gpu::TextureView engine_view_;   // sRGB: the renderer's target
  gpu::TextureView engine_layer_;  // the same bytes unencoded, for the composite
  PixelSize size_;
  bool blocking_ = false;
  SceneMode scene_mode_ = SceneMode::None;

  std::optional<BackgroundKey> background_;
  std::filesystem::path assets_dir_;
  std::optional<Monitor> committed_;
  bool battle_screens_ = false;
  bool nickname_in_battle_ = true;
  bool mirror_ = false;
  BattleStyle battle_style_ = BattleStyle::ThreeD;
  float nickname_size_ = 1.0f;
  std::optional<stage_overlay::model::OverlayLayout> layout_;

  std::optional<stage_overlay::model::BattleState> battle_;
  std::optional<stage_overlay::model::NowPlaying> now_playing_;
  std::optional<FlatNickname> flat_nickname_;
  ClassicBattleTrack classic_track_;

  std::unique_ptr<overlay::OverlayLayer> overlay_;
  gpu::Texture overlay_texture_;  // "stage overlay", the canvas size
  bool overlay_content_ = false;
  gpu::Texture hint_texture_;     // "stage banner"

  std::vector<std::string> pending_errors_;
};

}  // namespace scenewright
