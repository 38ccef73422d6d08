#pragma once
// The compose loop: the body of the compose thread. Each tick takes at most
// one command, follows the settings, the director's cuts and the shown scene,
// has the composer make a frame, presents it to the sink on the 30 fps grid,
// and publishes the previews. It owns the composer, the sink and the clip on
// air; only the compose thread touches it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>

#include "base/clock.hpp"
#include "player_engine/cmd.hpp"
#include "player_engine/latest_camera.hpp"
#include "player_engine/locked.hpp"
#include "player_engine/loop/clip_stage.hpp"
#include "player_engine/loop/composer.hpp"
#include "player_engine/loop/frame_grid.hpp"
#include "player_engine/loop/neighbours.hpp"
#include "player_engine/loop/tile_demand.hpp"
#include "player_engine/loop/tile_maker.hpp"
#include "player_engine/pool.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player_engine/previews.hpp"
#include "player_engine/state.hpp"
#include "player_engine/editor/editor.hpp"
#include "vcam_core/sink.hpp"

namespace player_engine {

inline constexpr base::Clock::Duration kPresentStep{33'333'333};
inline constexpr base::Clock::Duration kLateLimit{33'333'332};

struct WorkerParts {
  std::unique_ptr<LoopComposer> composer;
  std::unique_ptr<vcam_core::VideoSink> sink;  // the retry sink
  ClipStageFactory make_clips;                 // empty: NoClips
  std::function<void(const PlayerState&)> state_listener;
  std::shared_ptr<Pool> pool;
  std::shared_ptr<Locked<PlayerState>> state;
  std::shared_ptr<Locked<std::optional<std::string>>> preview_text;
  std::stop_token stop;
  std::shared_ptr<player::setup::CameraCtl> ctl;
  std::shared_ptr<FrameSlot> preview;
  std::shared_ptr<OverlaySlot> overlay;
  std::shared_ptr<base::Clock> clock;
  Neighbours neighbours;
  std::shared_ptr<SourceThumbs> thumbs;  // none: the loop keeps its own, which nobody reads
  // The editor's draft and preview; none: the loop keeps its own, which nobody writes or reads.
  std::shared_ptr<editor::DraftCell> draft;
  std::shared_ptr<FrameSlot> scene_preview;
  // The live-event tally the editor's scenes show; none: the loop keeps its own.
  std::shared_ptr<player::scene::LockedFeed> scene_feed;
  // The clips that play without a key; none: every clip is keyed.
  std::shared_ptr<const api::NoKeys> no_keys;
  // The keeper of the source tiles' face workers; none: the loop keeps its own.
  std::shared_ptr<base::ThreadKeeper> vision_threads;
};

class Worker {
 public:
  explicit Worker(WorkerParts parts);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Runs until the channel is closed and empty or a stop is requested;
  // then tells the sink it is idle and closes the channel (the receiver is gone).
  void run(CmdChannel& commands);

  // Stores the state and tells the listener when it changed.
  void set_state(PlayerState state);

  // Makes one kind of source tiles; true when a source had a frame to show.
  bool make_thumbs(TileKind kind);

 private:
  enum class TickEnd { Next, Exit };
  enum class Composed { Nothing, Made, Repeat };

  // What the latest composition was made from; a new one is needed when it changes.
  struct CameraComposed {
    std::uint64_t pictures;
  };
  struct OverlayComposed {
    std::uint64_t seq;
    bool want_preview;
    vcam_core::PixelFormat format;
  };
  using LastComposed = std::variant<std::monostate, CameraComposed, OverlayComposed>;

  struct Tick {
    base::Clock::Instant now;
    bool paced = false;
    bool grid_mode = false;
    bool camera_takes_part = false;
    bool want_preview = false;
    bool present_due = false;
    bool jpeg_due = false;
    vcam_core::PixelFormat format = vcam_core::PixelFormat::Nv12;
    bool nothing_from_camera = false;  // path 5 found nothing: the idle rules apply
  };

  TickEnd tick(CmdChannel& commands);
  base::Clock::Duration longest_wait(const Tick& t, const std::optional<ClipDue>& due) const;
  void wait_for_work(const Tick& t, base::Clock::Duration wait, const CmdChannel& commands);
  void handle(Cmd cmd, base::Clock::Instant now);
  void shoot(const ShotReply& reply);
  void refresh(base::Clock::Instant now);
  void refresh_scene();
  // What the scene cameras were last listed for.
  struct SceneCamsStamp {
    std::uint64_t generation, pool_generation, cut, scene_changes;
    std::optional<std::string> scene;
    bool operator==(const SceneCamsStamp&) const = default;
  };
  void refresh_scene_cameras(const SceneCamsStamp& stamp);
  Composed compose(Tick& t);
  // Composes on the scene grid, with the clip frames due by the grid's time
  // when `with_clip`; nothing when the grid is not due yet.
  std::optional<Composed> compose_on_grid(const Tick& t, bool with_clip);
  std::optional<Composed> compose_clip(const Tick& t);
  Composed compose_now(const Tick& t, bool with_camera, const ClipPicture* clip);
  void present(const Tick& t, bool repeat);
  void publish_previews(const Tick& t, bool paced_repeat);
  void apply_idle(Tick& t, bool presented);
  // The demand rule: makes and stops the source tiles as they are read.
  void follow_tile_demand(base::Clock::Instant now);
  bool camera_live(base::Clock::Instant now) const;
  bool editor_air(const Tick& t) const;
  void step_editor(base::Clock::Instant now);
  void exit();

  WorkerParts p_;
  std::unique_ptr<ClipStage> clips_;
  TileDemand tile_demand_;
  std::optional<TileMaker> tiles_;
  std::shared_ptr<LatestCamera> main_slot_;
  editor::Editor editor_;

  base::Clock::Instant present_deadline_{};
  base::Clock::Instant last_presented_{};
  FrameGrid grid_;
  base::Clock::Instant camera_change_{};
  std::optional<std::uint64_t> last_counter_;
  LastComposed last_composed_;
  bool last_made_camera_ = false;  // the latest composition was a camera frame that was made
  std::optional<base::Clock::Instant> jpeg_time_;
  std::uint64_t preview_seq_ = 0;
  bool idle_ = false;
  bool card_shown_ = false;
  bool power_focus_ = false;
  ClipShares shares_;  // the clip's shares of this tick

  std::optional<std::uint64_t> seen_generation_;
  std::optional<std::uint64_t> seen_pool_generation_;
  std::optional<std::uint64_t> seen_cut_;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> seen_scene_changes_;  // stored scenes, drafts
  std::optional<std::uint64_t> seen_overlay_seq_;
  std::optional<std::string> scene_key_;
  std::optional<std::string> shown_scene_key_;  // the scene the composer holds
  std::optional<std::string> director_camera_;
  std::optional<SceneCamsStamp> scene_cams_seen_;
};

}  // namespace player_engine
