#pragma once
// `StageEngine`: everything the stage draws, held on the thread that makes
// the frames (the event loop's, or a headless run's). Each frame stacks the
// background loop, the 3-D picture, the shield video, the overlay and the
// full-screen hint onto the target in one composite pass. Failures never stop
// the stage: each becomes a text in `pending_errors`, which the caller sends
// as error replies.
//
// A settings message names the background (none, a loop video or a world
// package of the assets folder) and the nickname, which a shield video can
// replace. Videos open on threads of their own; the engine owns those
// threads and joins them when it is dropped.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gpu/gpu.hpp"
#include "render/renderer.hpp"
#include "renderer/battle3d/battle_scene.hpp"
#include "renderer/composite.hpp"
#include "renderer/layer_plan.hpp"
#include "renderer/overlay/overlay_layer.hpp"
#include "renderer/overlay_requests.hpp"
#include "renderer/settings_records.hpp"
#include "renderer/video/video_layer.hpp"
#include "renderer/video/video_opener.hpp"
#include "renderer/world/world_load.hpp"
#include "stage_overlay/battle.hpp"

namespace renderer {

// What the renderer's current scene is, for the frame.
enum class SceneMode : std::uint8_t { None, WorldClassic, WorldCinematic, NicknameScene };

// The background a committed settings message shows; equal keys need no reload.
struct BackgroundKey {
  std::filesystem::path assets_dir;
  BackgroundKind kind = BackgroundKind::None;
  std::string id;
  friend bool operator==(const BackgroundKey&, const BackgroundKey&) = default;
};

// What a settings message's background becomes when it is committed.
struct KeepBackground {};
struct NoBackground {
  BackgroundKey key;
};
struct WorldBackground {
  world::PreparedWorld world;
  BackgroundKey key;
};
struct LoopBackground {
  video::OpenedVideo video;
  BackgroundKey key;
};
using PreparedBackground = std::variant<KeepBackground, NoBackground, WorldBackground, LoopBackground>;

// The format the renderer draws the engine target in; its pipelines are
// compiled for it.
inline constexpr gpu::TextureFormat kEngineFormat = gpu::TextureFormat::Rgba8UnormSrgb;

class StageEngine {
 public:
  // For a target of `width` x `height` (above 0) in `surface_format`.
  // `blocking` (headless runs only) makes frames wait for what they show
  // instead of showing what is ready. Without a renderer the stage makes
  // its 3-D renderer; videos are opened with `open_video`. A renderer that
  // cannot be made or sized is the error.
  static std::expected<StageEngine, std::string> create(const gpu::Gpu& gpu, std::uint32_t width,
                                                        std::uint32_t height, gpu::TextureFormat surface_format,
                                                        bool blocking,
                                                        std::unique_ptr<render::Renderer> renderer = nullptr,
                                                        video::VideoOpener open_video = video::open_loop_video);

  std::expected<void, std::string> resize(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);

  // Draws one frame at stage time `t` into `target` and submits it; the
  // caller presents. The error is a failure of the GPU layer itself, or of
  // the 3-D renderer's frame.
  std::expected<void, std::string> frame(const gpu::Gpu& gpu, const gpu::TextureView& target, float t);

  // Takes a settings message. True: committed, or to be committed once its
  // new loop has opened; false: the background was refused, its error
  // queued, and nothing of the message applied.
  bool apply_settings(const gpu::Gpu& gpu, const Monitor& monitor, const std::filesystem::path& assets_dir, float t);
  // Commits a loop whose opener has answered (every frame; at once after an
  // opener starts in blocking mode).
  void poll_loop(const gpu::Gpu& gpu, float t);
  // Keeps the renderer's 3-D nickname text in step (every frame and at the
  // end of every commit).
  void update_text(const gpu::Gpu& gpu, float t);

  // Builds the full-screen hint; false when there is none to show.
  bool show_hint(const gpu::Gpu& gpu);
  // Warms the nickname scene and its 3-D text so that switching the nickname
  // on does not stall a frame; silent when it fails.
  void prewarm_nickname(const gpu::Gpu& gpu);

  // Each replaces its input and hands the overlay its new request.
  void set_battle(stage_overlay::model::BattleState battle);
  void set_now_playing(std::optional<stage_overlay::model::NowPlaying> now_playing);
  // Hands the overlay the request for the stage as it is now; only a changed
  // request reaches the painter.
  void refresh_overlay();

  // The queued error texts, oldest first; the queue is left empty.
  std::vector<std::string> take_errors();

  render::Renderer& renderer() { return *renderer_; }
  const std::optional<Monitor>& committed_settings() const { return committed_; }
  SceneMode scene_mode() const { return scene_mode_; }
  const std::optional<BackgroundKey>& background_key() const { return background_; }
  const video::VideoLayer* loop_layer() const { return loop_ ? &*loop_ : nullptr; }
  bool loop_pending() const { return pending_loop_.has_value(); }
  bool shield_opening() const { return std::holds_alternative<ShieldOpening>(shield_); }
  const video::VideoLayer* shield_layer() const;
  const std::optional<FlatNickname>& flat_nickname() const { return flat_nickname_; }
  bool effective_glitch() const { return glitch_; }
  const std::optional<overlay::OverlayRequest>& overlay_request() const { return overlay_->last_request(); }
  // The overlay picture shows in the frames from now on.
  bool overlay_shown() const { return overlay_content_; }
  const gpu::Texture& overlay_texture() const { return overlay_texture_; }
  const gpu::Texture& hint_texture() const { return hint_texture_; }

  // Set by the caller when `show_hint` succeeded; the hint shows for five
  // stage seconds from `hint_since`.
  bool hint_shown = false;
  float hint_since = 0.0f;

  // How the 3-D battle scene is made when a battle first needs it; tests
  // give scenes that fail.
  using BattleSceneMaker =
      std::function<std::expected<std::unique_ptr<battle3d::BattleScene>, std::string>(const gpu::Gpu&)>;
  void make_battle_scenes_with(BattleSceneMaker make) { make_battle_scene_ = std::move(make); }

 private:
  struct PendingLoop {
    video::PendingOpen opener;
    Monitor monitor;  // committed once the loop opens
    BackgroundKey key;
  };
  struct ShieldOpening {
    video::PendingOpen opener;
    std::filesystem::path file;
  };
  struct ShieldOpen {
    video::VideoLayer layer;
    std::filesystem::path file;
  };
  using Shield = std::variant<std::monostate, ShieldOpening, ShieldOpen>;

  StageEngine() = default;
  std::expected<void, std::string> make_engine_target(const gpu::Gpu& gpu, std::uint32_t width, std::uint32_t height);
  EngineLayer engine_layer() const;
  bool world_mode() const { return scene_mode_ == SceneMode::WorldClassic || scene_mode_ == SceneMode::WorldCinematic; }
  // Draws the battle in 3-D over the world, making the scene the first time.
  void draw_battle_scene(const gpu::Gpu& gpu, const core::features::MusicFrame& input);
  std::expected<void, std::string> take_overlay(const gpu::Gpu& gpu);
  bool battle_hides_nickname() const;

  // Settings (stage_settings.cpp). False only when a new loop's size is
  // refused or the world's scene could not be set.
  bool commit_settings(const gpu::Gpu& gpu, const Monitor& monitor, PreparedBackground background, float t);
  bool commit_background(const gpu::Gpu& gpu, PreparedBackground& background, float t);
  bool commit_world(const gpu::Gpu& gpu, const WorldBackground& world);
  bool commit_loop(const gpu::Gpu& gpu, LoopBackground& loop, float t);
  void commit_shield(const Nickname& nickname);
  void drop_loop();
  void drop_shield();
  const std::filesystem::path* shield_file() const;
  // Each gives whether a new frame was uploaded.
  bool advance_loop(const gpu::Gpu& gpu, float t);
  bool advance_shield(const gpu::Gpu& gpu, float t);
  void shield_failed(const gpu::Gpu& gpu, const std::string& text, float t);

  // Nickname (nickname_presentation.cpp).
  void present_nickname(const gpu::Gpu& gpu, const Nickname& nickname, bool background_changed);
  void load_nickname_scene(const gpu::Gpu& gpu);
  void send_text(const gpu::Gpu& gpu, std::optional<render::TextCue> cue);

  // First: its opener threads are joined after everything else is dropped,
  // the channels they answer on already closed.
  std::unique_ptr<video::OpenerThreads> openers_;
  std::unique_ptr<render::Renderer> renderer_;
  Composite composite_;
  gpu::Texture engine_target_;     // "stage engine": the renderer draws into its sRGB view
  gpu::TextureView engine_view_;   // sRGB: the renderer's target
  gpu::TextureView engine_layer_;  // the same bytes unencoded, for the composite
  PixelSize size_;
  bool blocking_ = false;
  SceneMode scene_mode_ = SceneMode::None;

  std::optional<::video::gpu::Nv12Converter> converter_;
  std::optional<video::VideoLayer> loop_;
  std::optional<PendingLoop> pending_loop_;
  Shield shield_;
  std::optional<std::filesystem::path> failed_shield_;  // never tried again while it is the last failure

  // The nickname's 3-D text: wanted, and last sent to the renderer.
  std::optional<std::string> text_wanted_;
  bool text_dirty_ = false;
  std::optional<std::string> text_sent_;
  bool nickname_warmed_ = false;
  bool glitch_ = false;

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
  BattleSceneMaker make_battle_scene_ = [](const gpu::Gpu& gpu) { return battle3d::BattleScene::create(gpu); };
  std::unique_ptr<battle3d::BattleScene> battle_scene_;  // made when first needed
  // The battle whose 3-D scene failed, its error reported: it is not drawn
  // again, and the next battle gets a new scene.
  std::optional<std::string> battle_scene_failed_;

  std::unique_ptr<overlay::OverlayLayer> overlay_;
  gpu::Texture overlay_texture_;  // "stage overlay", the canvas size
  bool overlay_content_ = false;
  gpu::Texture hint_texture_;     // "stage banner"

  std::vector<std::string> pending_errors_;
};

}  // namespace renderer
