/*
 * Wires the player together and starts its threads. `start` builds the shared state, and
 * `start_with` adds the launch dependencies, gives the player a function that calls `launch`, and
 * opens it. `launch` tries the camera sink and spawns threads for opening clips, for the camera
 * pool and for composing. The clip opener sits between the returned command channel and the second
 * channel, which the worker reads on the compose thread.
 */
#include "player_engine/start.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "json/write.hpp"
#include "player_engine/clips/clip_playback.hpp"
#include "player_engine/clips/open_clips.hpp"
#include "player/gpu_compose/studio_gpu.hpp"
#include "player_engine/loop/worker.hpp"
#include "player_engine/loop/studio_composer.hpp"
#include "player_engine/sink/tee_sink.hpp"
#include "profile/profile.hpp"
#include "show/feed.hpp"
#include "showcams/showcams.hpp"
#include "stagerules/stagerules.hpp"

namespace player_engine {
namespace {

// The value is copied, since a later change of the environment may overwrite what `getenv` points
// to. An unset variable gives no value, while one set to nothing gives an empty string.
std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Waits for the stop: the pool thread of a launch without a camera pool.
void idle_pool(const PoolRun& run) {
  while (run.clock->sleep_for(std::chrono::milliseconds(20), run.stop)) {
  }
}

}  // namespace

namespace {

// The framing of the show cameras' camera on air.
player::compose::ShowFraming show_framing(std::shared_ptr<showcams::Show> cams) {
  // Both callbacks hold their own shared pointer to the show cameras, which therefore live as long
  // as the callbacks do.
  player::compose::ShowFraming show;
  show.mode = [cams]() -> std::optional<std::uint8_t> {
    const std::uint8_t mode = cams->on_air_framing();
    if (mode == showcams::kNoFraming) return std::nullopt;
    return mode;
  };
  show.step = [cams](std::uint32_t width, std::uint32_t height,
                     const player::compose::Sight& seen) -> std::optional<player::look::Window> {
    showcams::framing::Sighting sighting;
    // Without a face the sighting carries no box, but its points are still passed on and `step` is
    // still called, so a frame with nobody in view also counts as a step.
    if (seen.face) {
      sighting.has_box = true;
      sighting.box = {seen.face->cx, seen.face->cy, seen.face->w, seen.face->h};
    }
    for (const auto& [x, y] : seen.points) sighting.points.push_back({x, y});
    const auto crop = cams->step(width, height, sighting);
    if (!crop) return std::nullopt;
    return player::look::Window{crop->x, crop->y, crop->w, crop->h};
  };
  return show;
}

// Hand gestures for the stage rules, and the show's hands while it runs.
player::compose::BodyLink body_link(std::shared_ptr<show::Feed> show, std::shared_ptr<stagerules::Hands> trigger) {
  player::compose::BodyLink body;
  body.wanted = [show, trigger] {
    // Either side alone is enough to ask for hands. Both pointers may be null, and a null one
    // counts as not asking.
    return (trigger && stagerules::hands(*trigger)) || (show && show->on.load());
  };
  body.feed = [show, trigger](const player::compose::Hands& hands) {
    // Starts as a function that does nothing, so the calls below need no null check on the show.
    // With stage rules present, the hands go to them and `to_show` is handed along; without them,
    // the two speeds go straight to the show.
    stagerules::ShowHands to_show = [](float, float, stagerules::HandsDetector::Clock::time_point) {};
    if (show)
      to_show = [&show](float a, float b, stagerules::HandsDetector::Clock::time_point time) {
        show::feed_hands(*show, a, b, time);
      };
    if (trigger)
      stagerules::feed_hands(*trigger, to_show, hands.speeds, hands.time, hands.view, hands.shoulder_width);
    else
      to_show(hands.speeds[0], hands.speeds[1], hands.time);
  };
  return body;
}

}  // namespace

// The set used by the one-argument `start`. Its device opener always reports an error, so `launch`
// begins with an empty sink inside `RetrySink`, and its pool loop does nothing but wait for the
// stop.
LaunchDeps LaunchDeps::standard() {
  LaunchDeps deps;
  deps.open_device_sink = []() -> std::expected<SinkPtr, std::string> {
    return std::unexpected(std::string("the camera device output is not part of this build"));
  };
  deps.make_composer = [](const PlayerShared& shared) -> std::unique_ptr<LoopComposer> {
    player::compose::ComposerOptions options;
    player::compose::StudioSources sources;
    sources.overlay = shared.overlay;
    sources.shown = shared.shown;
    sources.phones = shared.phones;
    sources.vision.threads = shared.vision_threads;
    options.clock = shared.compose_clock;
    // The software renderer is allowed only for the exact value `1`; an unset variable or another
    // value such as `true` refuses it.
    options.make_gpu = player::gpu_compose::make_compositor({}, env("ZZ_GPU_SOFTWARE") == "1"
                                                            ? gpu_compositor::SoftwareRenderer::allowed
                                                            : gpu_compositor::SoftwareRenderer::refused);
    sources.start_screen = player::compose::display_feeds();
    if (shared.show_cams) sources.show = show_framing(shared.show_cams);
    sources.body = body_link(shared.show_feed, shared.hands);
    return std::make_unique<StudioComposer>(
        std::move(options), std::move(sources),
        ComposerShares{.next_transition = shared.next_transition, .scene_feed = shared.scene_feed});
  };
  deps.make_clips = [](ClipStageParts parts) { return std::make_unique<ClipPlayback>(std::move(parts)); };
  deps.open_clips = [](CmdChannel& in, CmdChannel& out) { player_engine::open_clips(open_decoder, in, out); };
  deps.pool_loop = idle_pool;
  deps.profile = profile::profile();
  deps.profile_vcam = env("ZNQ_PROFILE_VCAM");
  return deps;
}

// Without a profile the camera may be used whatever `vcam` holds. With a profile it takes the
// exact value `1`, so a missing value is refused and so is `yes`.
bool may_use_shared_camera(const std::optional<std::string>& profile, const std::optional<std::string>& vcam) {
  return !profile || vcam == "1";
}

// The profile rule is checked before the opener runs, so a refused profile does not reach the
// device. The tee goes around the sink only after a successful open, and `wrap` may hand back the
// plain sink.
std::expected<SinkPtr, std::string> open_camera_sink(const LaunchDeps& deps) {
  if (!may_use_shared_camera(deps.profile, deps.profile_vcam))
    return std::unexpected(std::string("This test profile does not play on the shared Zarnell Zovuzo camera"));
  auto sink = deps.open_device_sink();
  if (!sink) return sink;
  return zqlink_tap::TeeSink::wrap(std::move(*sink), deps.frame_sender);
}

std::shared_ptr<CmdChannel> launch(Player& player, const LaunchDeps& deps) {
  const PlayerShared& shared = player.shared();

  // A failed open does not end the launch: the error is logged, and the retry sink gets a null
  // sink together with a function that opens it again.
  auto opened = open_camera_sink(deps);
  if (!opened) base::log_error(fmt::format("camera sink not open yet: {}", opened.error()));
  SinkPtr camera_sink = opened ? std::move(*opened) : nullptr;
  shared.ctl->sink_open.store(camera_sink != nullptr);
  // The function holds its own copy of the dependencies, because the sink lives on after `launch`
  // has returned.
  auto sink = std::make_unique<RetrySink>(
      std::move(camera_sink), [deps] { return open_camera_sink(deps); }, shared.ctl, shared.compose_clock,
      shared.compose_clock->now());

  // The hooks are copied into the listener, and each is tested before its call, as either may be
  // empty.
  auto state_listener = [hooks = player.hooks()](const PlayerState& state) {
    if (hooks.on_state) hooks.on_state(state);
    if (hooks.emit) hooks.emit("player://state", state.to_json());
  };
  auto pool = std::make_shared<Pool>();
  auto commands = std::make_shared<CmdChannel>(kCommandCapacity);
  auto compose = std::make_shared<CmdChannel>(kCommandCapacity);

  // The thread holds shared pointers to both channels, so they stay alive for it after `launch`
  // has returned.
  player.adopt_thread(base::spawn_thread_or_panic(
      "clip-open", [open = deps.open_clips, commands, compose] { open(*commands, *compose); }));
  PoolRun run{pool, shared.ctl, shared.stop.get_token(), shared.pool_clock};
  player.adopt_thread(base::spawn_thread_or_panic("camera-pool", [body = deps.pool_loop, run] { body(run); }));

  auto worker = std::make_shared<Worker>(WorkerParts{
      .composer = deps.make_composer(shared),
      .sink = std::move(sink),
      .make_clips = deps.make_clips,
      .state_listener = std::move(state_listener),
      .pool = pool,
      .state = shared.state,
      .preview_text = shared.preview_text,
      .stop = shared.stop.get_token(),
      .ctl = shared.ctl,
      .preview = shared.preview_frame,
      .overlay = shared.overlay,
      .clock = shared.compose_clock,
      .neighbours = deps.neighbours,
      .thumbs = shared.thumbs,
      .draft = shared.draft,
      .scene_preview = shared.scene_preview,
      .scene_feed = shared.scene_feed,
      .no_keys = shared.no_keys,
      .vision_threads = shared.vision_threads,
  });
  player.adopt_thread(base::spawn_thread_or_panic("compose", [worker, compose]() mutable {
    worker->run(*compose);
    worker.reset();  // drops the sinks on the compose thread, as it ends
  }));
  return commands;
}

// The order of copies and moves matters here. The shared fields and `watch_deps` are taken from
// `deps` before it moves into the launch function, and `ctl` and `emit` are copied before `shared`
// and `hooks` move into the player.
std::shared_ptr<Player> start_with(Hooks hooks, PlayerShared shared, LaunchDeps deps) {
  shared.profile = deps.profile;
  shared.phones = deps.phones;
  shared.show_feed = deps.show_feed;
  shared.show_cams = deps.show_cams;
  shared.hands = deps.hands;
  // A feed already in the shared state stays when the dependencies bring none, unlike the fields
  // above, which are overwritten even by null.
  if (deps.scene_feed) shared.scene_feed = deps.scene_feed;
  shared.profile_vcam = deps.profile_vcam;
  // Registered before the player is opened, so a status reported while `launch` runs already finds
  // its listener.
  shared.ctl->on_status([emit = hooks.emit](const player::setup::CameraStatus& status) {
    if (emit) emit("setup://camera", json::to_text(status.to_value()));
  });
  std::shared_ptr<player::setup::CameraCtl> ctl = shared.ctl;
  DeviceWatchDeps watch_deps = deps.device_watch;
  auto emit = hooks.emit;
  auto player = std::make_shared<Player>(std::move(hooks), std::move(shared),
                                         [deps = std::move(deps)](Player& p) { return launch(p, deps); });
  player->keep_webcam_listing(watch_deps.list_webcams);
  // The watcher gets its own pointer to the camera control and its own copy of `emit`, so it does
  // not reach into the player for them.
  player->adopt_device_watch(std::make_unique<DeviceWatchThread>(
      DeviceWatcher(ctl, std::move(watch_deps), [emit] {
        if (emit) emit("setup://sources", "null");
      })));
  player->open();
  return player;
}

std::shared_ptr<Player> start(Hooks hooks) { return start(std::move(hooks), LaunchDeps::standard()); }

std::shared_ptr<Player> start(Hooks hooks, LaunchDeps deps) {
  PlayerShared shared;
  // The settings path must be read here, before `hooks` is moved on below.
  shared.ctl = std::make_shared<player::setup::CameraCtl>(hooks.settings_path);
  // A clip preview is built here only when the dependencies bring `no_keys`; otherwise the
  // defaults of `PlayerShared` stay as they are.
  if (deps.no_keys) {
    shared.no_keys = deps.no_keys;
    shared.clip_preview = std::make_shared<clip_preview::ClipPreview>(open_decoder, shared.no_keys);
  }
  return start_with(std::move(hooks), std::move(shared), std::move(deps));
}

}  // namespace player_engine
