#pragma once
// Making and launching the player. Start-up calls `player_engine::start` once and
// registers the result as managed state.
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "player_engine/device_watch.hpp"
#include "base/clock.hpp"
#include "player_engine/cmd.hpp"
#include "player_engine/loop/clip_stage.hpp"
#include "player_engine/loop/composer.hpp"
#include "player_engine/loop/neighbours.hpp"
#include "player_engine/player.hpp"
#include "player_engine/pool.hpp"
#include "player_engine/sink/retry_sink.hpp"
#include "player_engine/sink/tee_sink.hpp"

namespace player_engine {

// What the camera pool thread runs with.
struct PoolRun {
  std::shared_ptr<Pool> pool;
  std::shared_ptr<player::setup::CameraCtl> ctl;
  std::stop_token stop;  // the player's
  std::shared_ptr<base::Clock> clock;
};

// What a launch builds the pipeline from. Each member starts as the least form,
// for a launch without that module (tests); the studio's start-up puts the
// modules in.
struct LaunchDeps {
  // Opens the virtual-camera sink for 1080 x 1920 (without the tee).
  std::function<std::expected<SinkPtr, std::string>()> open_device_sink;
  std::function<std::unique_ptr<LoopComposer>(const PlayerShared&)> make_composer;
  ClipStageFactory make_clips;  // empty: NoClips; the standard pieces play clips
  // The clip-open thread's body: opens each Play's clip before it goes on air.
  std::function<void(CmdChannel& in, CmdChannel& out)> open_clips = pass_commands;
  // The camera pool thread's body; returns once a stop is requested.
  std::function<void(const PoolRun&)> pool_loop;
  Neighbours neighbours;
  // The phone lanes' GPU pictures; none: no lane holds one.
  std::shared_ptr<player::compose::PhoneLanes> phones;
  // The show the hands of composed frames go to while it runs; none: no show.
  std::shared_ptr<show::Feed> show_feed;
  // The show cameras whose framing crops the camera on air; none: no framing.
  std::shared_ptr<showcams::Show> show_cams;
  // The stage rules' raised-hands trigger the composed frames feed; none: no rule hears hands.
  std::shared_ptr<stagerules::Hands> hands;
  // The live-event tally the scenes' widgets show; none: the player's own.
  std::shared_ptr<player::scene::LockedFeed> scene_feed;
  // The clips that play without a key; none: every clip is keyed.
  std::shared_ptr<const api::NoKeys> no_keys;
  // The frame sender the camera sink's tee copies to.
  std::shared_ptr<zqlink_tap::SharedSender> frame_sender = std::make_shared<zqlink_tap::SharedSender>();
  // The webcam watcher's listing and the director's registry.
  DeviceWatchDeps device_watch;
  // The active test profile and ZNQ_PROFILE_VCAM, as the sink rule reads them.
  std::optional<std::string> profile;
  std::optional<std::string> profile_vcam;

  // The least forms, with the profile read from the process environment.
  static LaunchDeps standard();
};

// A test profile plays on the shared product camera only when ZNQ_PROFILE_VCAM is exactly "1".
bool may_use_shared_camera(const std::optional<std::string>& profile, const std::optional<std::string>& vcam);

// Opens the camera sink as a launch does: the profile rule, then the device
// sink wrapped in the tee.
std::expected<SinkPtr, std::string> open_camera_sink(const LaunchDeps& deps);

// Opens the sink, builds the compose loop, starts the clip-open, camera pool
// and compose threads (handed to the player in that order) and gives the
// command sender.
std::shared_ptr<CmdChannel> launch(Player& player, const LaunchDeps& deps);

// Makes the camera control on `hooks.settings_path` and the player on
// real-time clocks with the standard launch pieces, and launches the pipeline
// at once. Camera statuses go out as "setup://camera", player states as
// "player://state".
std::shared_ptr<Player> start(Hooks hooks);
// The same with the launch pieces of modules built above the player (the
// camera pool's thread body, the webcam listing, the clip stage).
std::shared_ptr<Player> start(Hooks hooks, LaunchDeps deps);

// The same with given pieces, for tests and for modules that bring their own.
std::shared_ptr<Player> start_with(Hooks hooks, PlayerShared shared, LaunchDeps deps);

}  // namespace player_engine
