#pragma once
// The handle to the camera-output pipeline. Start-up makes one with
// `player_engine::start` and registers it as managed state; every player command and
// every other module's clip player reaches the pipeline only through it; the
// exit teardown stops it with `shutdown`.
//
// A launched pipeline runs three threads: clip-open, camera pool and compose,
// joined in that order by `shutdown`. Commands travel from the handle to the
// clip-open thread and on to the compose thread over two bounded channels of
// capacity 8; the compose loop takes a queued command on its next tick.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/api_error.hpp"
#include "player_engine/clips/clip_preview.hpp"
#include "base/clock.hpp"
#include "base/thread_keeper.hpp"
#include "player/compose/shown.hpp"
#include "player/compose/tiles.hpp"
#include "player_engine/cmd.hpp"
#include "player_engine/locked.hpp"
#include "player_engine/editor/draft.hpp"
#include "player_engine/previews.hpp"
#include "player/scene/feed.hpp"
#include "player/setup/camera_ctl.hpp"
#include "player/transition/transition.hpp"
#include "player_engine/source_thumbs.hpp"
#include "player_engine/state.hpp"

namespace show {
struct Feed;
}
namespace showcams {
class Show;
}
namespace stagerules {
struct Hands;
}

namespace player_engine {

class DeviceWatchThread;

// What the application gives the player.
struct Hooks {
  // Pushes a named event with a JSON payload to the pages.
  std::function<void(std::string_view event, const std::string& payload_json)> emit{};
  // Hears every new player state before "player://state" goes out (remote
  // layer control, gift powers); optional.
  std::function<void(const PlayerState&)> on_state{};
  // setup.json in the application data folder; nothing keeps the camera
  // settings in memory only.
  std::optional<std::filesystem::path> settings_path{};
};

// The handles the player shares with its threads and with the commands.
struct PlayerShared {
  // The camera set-up's control state; null only for a player that never
  // launches, whose set-up commands then fail.
  std::shared_ptr<player::setup::CameraCtl> ctl;
  std::shared_ptr<Locked<PlayerState>> state = std::make_shared<Locked<PlayerState>>();
  std::shared_ptr<Locked<std::optional<std::string>>> preview_text =
      std::make_shared<Locked<std::optional<std::string>>>();
  std::shared_ptr<FrameSlot> preview_frame = std::make_shared<FrameSlot>();
  std::shared_ptr<OverlaySlot> overlay = std::make_shared<OverlaySlot>();
  // The camera layer's geometry in the latest frame, for taps on the output.
  std::shared_ptr<player::compose::ShownSlot> shown = std::make_shared<player::compose::ShownSlot>();
  // The one-off transition the next switch of the live source takes.
  std::shared_ptr<player::transition::NextTransition> next_transition =
      std::make_shared<player::transition::NextTransition>();
  // The live-event tally the scenes' widgets show; `start_with` takes the launch pieces' when they give one.
  std::shared_ptr<player::scene::LockedFeed> scene_feed = std::make_shared<player::scene::LockedFeed>();
  // The scene the editor page changes, and its preview pictures.
  std::shared_ptr<editor::DraftCell> draft = std::make_shared<editor::DraftCell>();
  std::shared_ptr<FrameSlot> scene_preview = std::make_shared<FrameSlot>();
  std::shared_ptr<SourceThumbs> thumbs = std::make_shared<SourceThumbs>();
  // The phone lanes' GPU pictures, which the Composer draws; none: no lane holds one.
  std::shared_ptr<player::compose::PhoneLanes> phones;
  // The show the hands of composed frames go to; `start_with` takes it from the launch pieces.
  std::shared_ptr<show::Feed> show_feed;
  // The show cameras the compose loop frames by; from the launch pieces too.
  std::shared_ptr<showcams::Show> show_cams;
  // The stage rules' raised-hands trigger the composed frames feed; from the launch pieces too.
  std::shared_ptr<stagerules::Hands> hands;
  // The keeper of the vision and effect-video threads of the compose loop's
  // sources and source tiles; `shutdown` joins it, so none outlives the player.
  std::shared_ptr<base::ThreadKeeper> vision_threads = std::make_shared<base::ThreadKeeper>();
  // Tells the player's threads to stop; `shutdown` requests it.
  std::stop_source stop;
  std::shared_ptr<base::Clock> compose_clock = base::system_clock();
  std::shared_ptr<base::Clock> pool_clock = base::system_clock();
  // The clips that play without a key; `start` takes the launch pieces' when they give one.
  std::shared_ptr<const api::NoKeys> no_keys = std::make_shared<api::NoKeys>();
  // The front end's clip preview, stopped first at shutdown.
  std::shared_ptr<clip_preview::ClipPreview> clip_preview =
      std::make_shared<clip_preview::ClipPreview>(open_decoder, no_keys);
  // The active test profile and ZNQ_PROFILE_VCAM, as the play rules read
  // them; `start_with` takes them from the launch pieces.
  std::optional<std::string> profile{};
  std::optional<std::string> profile_vcam{};
};

class Player {
 public:
  // Launches the pipeline and gives the command sender; callable more than once.
  using Launcher = std::function<std::shared_ptr<CmdChannel>(Player&)>;

  Player(Hooks hooks, PlayerShared shared, Launcher launcher);
  ~Player();  // shuts down
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Launches the pipeline unless it runs, the player is stopping or there is
  // no launcher; true when a command sender is present.
  bool open();
  // Queues a command without waiting: "play_failed" with "player busy, try
  // again" (full, or its receiver gone) or "player stopped".
  std::expected<void, api::ApiError> send(Cmd cmd);
  // Offers a command to a running pipeline without launching it and without
  // waiting; a refused command is dropped. False when it was not queued.
  bool offer(Cmd cmd);
  // Ends the clip on air; does nothing on a pipeline that never launched.
  std::expected<void, api::ApiError> stop_clip();
  PlayerState state() const;
  // Stops the pipeline and joins its threads in launch order. Idempotent.
  void shutdown();

  const Hooks& hooks() const { return hooks_; }
  const PlayerShared& shared() const { return shared_; }
  // Called by the launcher for each thread it starts, in launch order.
  void adopt_thread(std::thread thread);
  // The webcam watcher, stopped after the pipeline at shutdown.
  void adopt_device_watch(std::unique_ptr<DeviceWatchThread> watch);

  // The attached webcams in system order, as the launch pieces list them (the
  // studio's own camera included); set once, before the player is shared.
  using WebcamListing = std::function<std::expected<std::vector<player::setup::CameraInfo>, std::string>()>;
  void keep_webcam_listing(WebcamListing listing) { webcam_listing_ = std::move(listing); }
  const WebcamListing& webcam_listing() const { return webcam_listing_; }

 private:
  Hooks hooks_;
  PlayerShared shared_;
  Launcher launcher_;
  std::mutex sender_mutex_;
  std::shared_ptr<CmdChannel> sender_;
  std::mutex threads_mutex_;
  std::vector<std::thread> threads_;
  std::unique_ptr<DeviceWatchThread> device_watch_;
  WebcamListing webcam_listing_;
};

// The names of the webcams the player can use, in list order, without the
// studio's own camera; or why they cannot be listed. Blocks while the
// listing runs.
std::expected<std::vector<std::string>, std::string> camera_names(const Player& player);

}  // namespace player_engine
