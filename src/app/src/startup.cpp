#include "app/startup.hpp"

#include <fmt/format.h>

#include "account/app_services.hpp"
#include "base/files.hpp"
#include "base/log.hpp"
#include "camera_device/camera.hpp"
#include "camera_device/host.hpp"
#include "caption_out/output.hpp"
#include "crashlog/crashlog.hpp"
#include "frame_sender.hpp"
#include "gift_images/prefetch.hpp"
#include "help_app/help_app.hpp"
#include "help_keys.hpp"
#include "jobs_watch/run.hpp"
#include "library/library.hpp"
#include "live_setup_state.hpp"
#include "livekeys/livekeys.hpp"
#include "mixer/commands.hpp"
#include "mixer/run.hpp"
#include "nowplaying/watcher.hpp"
#include "phone_lanes.hpp"
#include "phonecam/sink.hpp"
#include "pipelines/pipelines.hpp"
#include "player/setup/settings_file.hpp"
#include "player_engine/start.hpp"
#include "player_overlay/service.hpp"
#include "player_pool/webcams.hpp"
#include "podcast_guests/registry.hpp"
#include "podcast_voice/people.hpp"
#include "podcast_voice/worker.hpp"
#include "power_links.hpp"
#include "powers/board.hpp"
#include "powers/keys.hpp"
#include "powers/powers.hpp"
#include "profile/profile.hpp"
#include "remote/app_output.hpp"
#include "remote/remote.hpp"
#include "rim/rim.hpp"
#include "scenes/store.hpp"
#include "show/demo/practice.hpp"
#include "show/feed.hpp"
#include "show_out/allowed.hpp"
#include "show_out/gift_choice.hpp"
#include "show_out/gift_powers.hpp"
#include "show_out/show.hpp"
#include "show_switches/show_switches.hpp"
#include "showmode/showmode.hpp"
#include "stage/stage.hpp"
#include "stage_link.hpp"
#include "stagelink/service.hpp"
#include "stagelink/sink.hpp"
#include "stagerules/stagerules.hpp"
#include "streamdeck/hidapi_backend.hpp"
#include "streamdeck/service.hpp"
#include "streamdeck/service/start.hpp"
#include "studio_api.hpp"
#include "studio_webcams.hpp"
#include "support_report/run.hpp"
#include "support_watch.hpp"
#include "test_captions.hpp"
#include "tls/commands.hpp"
#include "tls/setup.hpp"
#include "triggers/triggers.hpp"
#include "vcam_core/camera_sink.hpp"
#include "voice_mixer.hpp"
#include "windows/display_list.hpp"
#include "windows/windows.hpp"
#include "x11capture/connection.hpp"

namespace app {
namespace {

void tell(const Observer& observe, std::string_view name) {
  if (observe) observe(name);
}

// The player's pieces on this machine: its webcams, the camera pool, and
// composed frames into the camera device.
player_engine::LaunchDeps player_launch_deps(shell::App& app) {
  auto deps = player_pool::webcams::launch_deps(studio_webcams(), show_out::cams_of(app),
                                                *app.state_or_make<player_pool::phone::Phones>());
  deps.open_device_sink =
      [host = camera_device::host_of(app)]() -> std::expected<player_engine::SinkPtr, std::string> {
    auto sink = vcam_core::DaemonSink::start(vcam_core::kOutputSize.width, vcam_core::kOutputSize.height, host);
    if (!sink) return std::unexpected(std::move(sink.error().message));
    return player_engine::SinkPtr(std::move(*sink));
  };
  deps.neighbours.scene_changes = [store = scenes::store_of(app)] { return store->generation(); };
  deps.neighbours.find_scene = [store = scenes::store_of(app)](const std::string& scene_id) -> player_engine::SceneRef {
    auto scene = store->shown(scene_id);
    if (!scene) return nullptr;
    return std::make_shared<const scenes::Scene>(std::move(*scene));
  };
  deps.neighbours.caption_place = [captions = caption_out::output_of(app)](const player_engine::SceneRef& scene) {
    captions->place(scene.get());
  };
  deps.show_feed = show::feed_of(app);
  deps.hands = app.state_or_make<stagerules::Hands>();
  deps.scene_feed = app.state_or_make<player::scene::LockedFeed>();
  deps.no_keys = app.state<library::Zovuzo>().api.no_keys();
  deps.frame_sender = app.state_or_make<player_engine::zqlink_tap::SharedSender>();
  deps.neighbours.clip_on_air = [clip = app.state<library::Zovuzo>().camera_clip](const std::string& path) {
    clip->mark(path);
  };
  const std::shared_ptr<show_out::ShowOutput> show_output = show_out::output_of(app);
  deps.neighbours.scene_stinger = [show_output](std::uint32_t ms) { return show_out::scene_stinger(*show_output, ms); };
  deps.neighbours.stinger_step = [show_output](show_trans::player::Sink& sink) {
    return show_out::stinger_step(*show_output, sink);
  };
  return deps;
}

}  // namespace

void register_state(shell::Builder& builder, const Observer& observe) {
  builder.manage(std::make_shared<library::Zovuzo>(studio_api()));
  tell(observe, "studio");
  builder.manage(std::make_shared<powers::board::State>());
  tell(observe, "powers-board");
  builder.manage(std::make_shared<remote::Remote>());
  tell(observe, "remote");
  builder.manage(live_setup_state());
  tell(observe, "live-setup");
  auto chat_out = std::make_shared<mixer::ChatOut>();
  auto mix_runner = std::make_shared<mixer::run::Runner>();
  builder.manage(chat_out);
  builder.manage(mix_runner);
  builder.manage(std::make_shared<mixer::commands::Mixer>(
      mixer::commands::real_engine(std::move(chat_out), std::move(mix_runner))));
  tell(observe, "mixer");
  builder.manage(std::make_shared<triggers::Triggers>());
  tell(observe, "triggers");
  // The show link's service is shared by the rules' cue sink and the app.
  auto stage_link = std::make_shared<stagelink::Service>();
  builder.manage(stage_link);
  auto live = std::make_shared<stagerules::Live>();
  live->set_sink(std::make_shared<stagelink::StageLinkSink>(std::move(stage_link)));
  builder.manage(std::move(live));
  tell(observe, "stage-rules");
}

std::expected<void, std::string> setup(shell::App& app, const Observer& observe) {
  // Screen capture's X connections keep their errors to themselves. Installed
  // here, on the main thread, the toolkit's error traps (which swap the
  // process-wide handler in and out on this thread) always put ours back.
  x11capture::install_error_handlers();
  install_test_captions(app);

  auto data_dir = app.app_data_dir();
  if (!data_dir) return std::unexpected(std::move(data_dir.error()));
  tell(observe, "data-folder");

  const auto clips = library::clips_folder(*data_dir);
  library::purge_admin_cache(clips);
  tell(observe, "admin-cache");

  // The studio's own asset scope: the pages show clips, their posters and the
  // scenes' media straight from these folders (the files directly inside).
  for (const std::filesystem::path& folder : {clips, clips / "admin", *data_dir / "scenes" / "media"})
    if (auto allowed = app.allow_asset_directory(folder); !allowed) return allowed;

  if (profile::profile()) {
    if (auto allowed = app.allow_asset_directory(clips / "admin"); !allowed) return allowed;
    if (auto allowed = app.allow_asset_directory(clips); !allowed) return allowed;
    tell(observe, "asset-scope");
  }

  app.state<powers::board::State>().connect(power_links(app));
  const std::shared_ptr<show_out::ShowOutput> show_output = show_out::output_of(app);
  show_switches::connect(app, {.director_running = [show_output] { return show_out::running(*show_output); },
                               .practice = [&app](std::optional<bool> on) { return show::demo::show_demo(app, on); },
                               .sync = [&app] { show_out::sync(app); }});
  tell(observe, "power-links");

  player_engine::Hooks hooks;
  hooks.emit = [&app](std::string_view event, const std::string& payload) { app.emit(event, payload); };
  // A remote clip that ended is reported to the web service; a power clip
  // that ended leaves the camera and is announced.
  hooks.on_state = [&app](const player_engine::PlayerState& state) {
    remote::on_player_state(app, state);
    powers::follow_player(app.state<powers::board::State>(), state);
  };
  hooks.settings_path = player::setup::settings_path(*data_dir);
  // Saves killed half-way leave temporaries; the next save of a file removes
  // them, but a file may not be saved again for a long time.
  if (hooks.settings_path) base::remove_stale_temporaries(*hooks.settings_path);
  install_frame_sender(app);
  app.manage(player_engine::start(std::move(hooks), player_launch_deps(app)));
  tell(observe, "player");

  const auto mode = showmode::current_of(app);
  if (auto saved = showmode::path(app)) showmode::set_current(*mode, showmode::read_saved(*saved));
  showmode::on_mode_change(*mode, [](shell::App& a) { show_out::sync(a); });
  tell(observe, "show-mode");

  const std::shared_ptr<podcast_voice::Voices> voice = podcast_voice::voices_of(app);
  voice->use_mixer(voice_mixer(mixer::run::runner_of(app)));
  // Weak: the guests hold the voices, which must not hold them back.
  voice->use_seats([guests = std::weak_ptr(podcast_guests::guests_of(app)),
                    pictures = app.state_or_make<player_pool::phone::Phones>()->pictures] {
    const auto held = guests.lock();
    return held ? podcast_guests::seats(*held, *pictures) : std::vector<podcast_voice::Seat>{};
  });
  podcast_voice::start(app);
  tell(observe, "podcast-voice");

  app.manage(phone_stack(app));
  tell(observe, "phone-lanes");

  auto stage_dir = app.app_data_dir();
  if (!stage_dir) return std::unexpected(std::move(stage_dir.error()));
  app.manage(stage::Stage::open(*stage_dir, app.state_or_make<stagerules::Hands>()));
  const auto stage = app.try_state<stage::Stage>();
  tell(observe, "stage");

  stagerules::set_hands(*stage->hands(), stagerules::hands_wanted(stage->stage_rules()));
  tell(observe, "hands-switch");

  const std::weak_ptr<stage::Stage> weak_stage = stage;
  const auto watcher = nowplaying::Watcher::start([weak_stage](const std::optional<nowplaying::Track>& track) {
    if (const auto stage = weak_stage.lock()) stage->set_now_playing(track);
  });
  // The app owns the watcher, so its last handle never goes from its worker
  // (a publication that drops the last owner of the stage).
  stage->on_now_playing_wanted(watcher->wanted_switch());
  app.manage(watcher);
  tell(observe, "now-playing");

  livekeys::start(app);
  tell(observe, "live-keys");

  stagerules::set_hands_hook(*stage->hands(), [&app] { stage::stage_link_event(app, stagerules::event::Hands{}); });
  tell(observe, "hands-hook");

  install_stage_link(app);
  tell(observe, "stage-link");

  app.runtime().spawn(gift_images::prefetch(app, stage->gifts()));
  app.manage(stage->gifters());
  tell(observe, "gift-images");

  app.runtime().spawn(show_out::gift_powers::start(app));
  tell(observe, "gift-powers");

  stage->keep_show_output(stage::ShowOutputView{
      [show_output] { return show_out::running(*show_output); },
      [gifts = show_out::gift_powers::gifts_of(app)](std::string_view gift) {
        return show_out::gift_powers::has_clip(*gifts, gift);
      }});
  stage->output().on_change([&app, weak_stage] {
    stage::announce(app);
    if (const auto stage = weak_stage.lock()) windows::monitor_wanted(app, stage->monitor());
  });
  tell(observe, "stage-output-hook");

  if (auto painter = player_overlay::start(app, app.state<player_engine::Player>().shared().overlay); !painter)
    return std::unexpected(std::move(painter.error()));
  tell(observe, "overlay");

  app.manage(streamdeck::service::start(app, streamdeck::hid::make_hidapi_backend()));
  tell(observe, "stream-deck");

  windows::start(app);
  tell(observe, "windows");

  rim::start(app, [&app] { return windows::display_list(app); });
  tell(observe, "rim");

  install_power_keys(app);
  tell(observe, "power-keys");

  app.runtime().spawn(jobs_watch::run(app));
  tell(observe, "jobs-watch");

  app.runtime().spawn(support_report::run(app));
  tell(observe, "support-state");

  app.runtime().spawn(support_chat::watch(app, support_watch_pace()));
  tell(observe, "support-watch");

  install_help_keys(app);
  help_app::start(app);
  tell(observe, "remote-support");

  mixer::commands::start_saved(app);
  tell(observe, "mixer");

  camera_device::start(app);
  tell(observe, "camera-extension");
  return {};
}

void install_power_keys(shell::App& app) {
  // Each press is a job on the blocking pool, which the studio stops with the
  // runtime: a key press never holds the main thread nor ends the studio.
  auto shortcuts = app.add_global_shortcuts(powers::keys::handler(
      powers::keys::queue_on(app.runtime().blocking_executor()), [&app](int slot) { powers::keys::press(app, slot); }));
  if (!shortcuts) {
    base::log_error("power keys off: " + shortcuts.error());
    return;
  }
  for (const shell::Shortcut& key : powers::keys::shortcuts())
    if (auto taken = (*shortcuts)->register_shortcut(key); !taken)
      base::log_error("power key not taken: " + taken.error());
}

void on_run_event(shell::App& app, const shell::RunEvent& event, const Observer& observe) {
  if (const auto* requested = std::get_if<shell::run_event::ExitRequested>(&event)) {
    base::log_info(requested->code ? fmt::format("exit-requested code=Some({})", *requested->code)
                                   : std::string("exit-requested code=None"));
  } else if (std::holds_alternative<shell::run_event::Exit>(event)) {
    exit_teardown(app, observe);
  }
}

void exit_teardown(shell::App& app, const Observer& observe) {
  base::log_info(fmt::format("exit path=event-loop {}", crashlog::kMemorySummary));
  show::demo::show_demo(app, false);
  tell(observe, "practice-show");
  if (const auto deck = app.try_state<streamdeck::DeckService>()) {
    deck->stop();
    tell(observe, "stream-deck");
  }
  if (const auto layout = app.try_state<windows::Windows>()) {
    std::lock_guard lock(layout->mutex);
    layout->inner.quitting = true;
    layout->inner.write();
    tell(observe, "layout");
  }
  help_app::shutdown(app);
  tell(observe, "remote-support");
  tls::stop_setup(app);
  tell(observe, "live-setup");
  // Set already when the main window closed; the display poll ends before the process does.
  if (const auto rim = app.try_state<rim::Rim>()) {
    rim->close();
    rim->join();
    tell(observe, "rim");
  }
  pipelines::stop(app);
  tell(observe, "pipelines");
  player_overlay::stop(app);
  tell(observe, "overlay");
  // The show thread, the stinger loaders and the gift clip waits end before the process does.
  show_out::shutdown(app);
  tell(observe, "show");
  // The show link's threads end before the process does; the Stage sees the
  // connection end, as it would without the studio's help.
  stagelink::end_at_exit(*stagelink::service_of(app));
  tell(observe, "stage-link");
  if (stop_frame_sender(app)) tell(observe, "frame-sender");
  podcast_voice::stop(app);
  tell(observe, "podcast-voice");
  // The local frame receiver's threads end before the process does.
  if (const auto frames = app.try_state<phonecam::sink::Service>()) frames->stop();
  tell(observe, "phone-frames");
  // Every phone peer is closed, which ends its track readers.
  close_phone_lanes(app);
  tell(observe, "phone-lanes");
  // The mixer's threads are joined here, so that they never run into static destruction.
  if (const auto mixer = app.try_state<mixer::commands::Mixer>()) mixer->join_start();
  if (const auto runner = app.try_state<mixer::run::Runner>()) runner->shutdown();
  tell(observe, "mixer");
  base::log_info("exit teardown done");
}

void on_second_start(shell::App& app, const shell::Handover&) { account::raise_main(app); }

}  // namespace app
