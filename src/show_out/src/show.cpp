// Starting and stopping the show, and the entries of a running show.
#include "show_out/show.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "base/log.hpp"
#include "livekeys/livekeys.hpp"
#include "shell/app.hpp"
#include "shell/paths.hpp"
#include "show/feed.hpp"
#include "show_out/allowed.hpp"
#include "show_out/app_sinks.hpp"
#include "show_out/card/slots.hpp"
#include "show_out/gift_powers.hpp"
#include "show_out/stinger_library.hpp"
#include "show_switches/show_switches.hpp"
#include "show_trans/player/player.hpp"
#include "showcams/showcams.hpp"
#include "showmode/showmode.hpp"
#include "vcam_core/frame.hpp"
#include "wall_ms.hpp"

namespace show_out {
namespace {

namespace fs = std::filesystem;

// Fits the transition player to the `StingerPlayer` interface, so that the rest of the show needs
// no knowledge of the player's type.
class TransStinger final : public StingerPlayer {
 public:
  explicit TransStinger(show_trans::player::Player player) : player_(std::move(player)) {}
  void set_mood(std::string mood) override { player_.set_mood(std::move(mood)); }
  std::optional<std::uint32_t> cue(std::uint32_t ms, TransitionReason reason) override {
    const show_trans::player::Cover cover = player_.cue(ms, reason);
    // A clip that never covers the picture has no usable time, so `ms_to_cover` is passed on only
    // when `covers` is set.
    return cover.covers ? std::optional(cover.ms_to_cover) : std::nullopt;
  }
  void tick(show_trans::player::Sink& sink) override { player_.tick(sink); }

 private:
  show_trans::player::Player player_;
};

// Returns a copy, so that the mutex is free again while the launch functions run, and a
// `set_launch` in the meantime does not change a start already under way.
Launch current_launch(ShowOutput& output) {
  std::lock_guard lock(output.launch_mutex);
  return output.launch;
}

// The step closure: the output's step under OUT, then the camera events.
void step(ShowOutput& output, show::Feed& feed, showcams::Show& cams, show::Time now, std::vector<Action> actions) {
  {
    std::lock_guard lock(output.out.mutex);
    // With the slot empty, the step's actions are dropped.
    if (output.out.out) output.out.out->apply_tick(now, actions);
  }
  // OUT is released by now, so feeding the events does not hold up `gift_sent`, `on_ack` or
  // `running`.
  for (auto& event : cams.drain_events()) show::feed(feed, std::move(event));
}

// Under SHOW.
void stop_locked(shell::App& app, ShowOutput& output) {
  // A start that fails at the host leaves the output slot filled without a host, so either of the
  // two is reason enough to go through the stop.
  if (!output.show.host && !running(output)) return;
  show::set_feed(*show::feed_of(app), std::nullopt);
  // OUT must not be held here: the thread being joined may be waiting for it in `step`.
  output.show.host.reset();  // tells the thread to stop and joins it
  {
    std::lock_guard lock(output.out.mutex);
    output.out.out.reset();
  }
  std::unique_ptr<StingerPlayer> player;
  {
    std::lock_guard lock(output.stinger.mutex);
    // No loader can put a new player in after this: `hand_over` needs SHOW, and once it gets it,
    // it finds no host.
    player = std::move(output.stinger.player);
  }
  player.reset();  // joins the player's workers outside STINGER
  card::clear(*cards_of(app));
  livekeys::publish(app, "show", {});
}

// Under SHOW.
void start_locked(shell::App& app, ShowOutput& output, const Launch& launch) {
  const auto data_dir = app.app_data_dir();
  if (!data_dir) {
    base::log_error(fmt::format("show: not started: {}", data_dir.error()));
    return;
  }
  const fs::path show_dir = *data_dir / "show";
  // One start time serves the whole show: the recorder, the output with its video job ids, and the
  // seed of the stinger player.
  const std::uint64_t start_ms = wall_ms();
  // Opened before anything else is set up, so a failure here leaves no state behind and a later
  // `sync` can try again.
  auto recorder = show::record::Recorder::open(show_dir / "recordings", start_ms);
  if (!recorder) {
    base::log_error(fmt::format("show: not started: {}", recorder.error()));
    return;
  }
  Sinks sinks = launch.make_sinks(app);
  // The loader may finish before the host exists. It still cannot miss it, because `hand_over`
  // waits for SHOW, which is held until this start returns. The raised generation makes loaders of
  // earlier shows drop their clips.
  start_stinger_library(output, launch, launch.stinger_folders(show_dir), show_dir / "transitions-cache", start_ms,
                        ++output.show.generation);
  {
    std::lock_guard lock(output.out.mutex);
    // Filled before the host starts, because the show thread's first steps would otherwise find
    // the slot empty and lose their actions.
    output.out.out.emplace(show_dir / "video-jobs.jsonl", start_ms, std::move(sinks), show_switches::switches_of(app),
                           gift_powers::gifts_of(app));
  }
  showdirector::director::Director director = launch.make_director();
  card::forget_top(*cards_of(app));
  auto host = show::ShowHost::start(
      show::Core{.director = std::move(director),
                 .recorder = std::move(*recorder),
                 // The output lives with the app, past the show thread.
                 .out = [&output, feed = show::feed_of(app), cams = cams_of(app)](show::Time now,
                                                                                  std::vector<Action> actions) {
                   step(output, *feed, *cams, now, std::move(actions));
                 },
                 .heard_gift = [cards = cards_of(app)](std::string_view user,
                                                       std::uint64_t coins) { card::heard_gift(*cards, user, coins); }},
      launch.step_clock());
  if (!host) {
    base::log_error(fmt::format("show: not started: {}", host.error()));
    return;
  }
  show::Feed& feed = *show::feed_of(app);
  // The sender must be in place before the snapshot below is fed, so that the cameras' present
  // state reaches this host.
  show::set_feed(feed, host->sender());
  for (auto& event : cams_of(app)->snapshot()) show::feed(feed, std::move(event));
  output.show.host.emplace(std::move(*host));
  livekeys::publish_show(app, true);
}

}  // namespace

Launch Launch::standard() {
  return Launch{
      .make_sinks = app_sinks,
      .step_clock = [] { return base::system_clock(); },
      .make_director = [] { return showdirector::director::Director(); },
      .stinger_folders =
          [](const fs::path& show_dir) {
            // The order is the priority, since `load_first_library` takes the first folder that
            // yields clips: the environment variable, then the show's own folder, then the app's
            // resources. Folders that do not exist are skipped there.
            std::vector<fs::path> folders;
            if (const char* extra = std::getenv("STUDIO_SHOW_TRANSITIONS")) folders.emplace_back(extra);
            folders.push_back(show_dir / "transitions");
            if (auto resources = shell::paths::resource_dir()) folders.push_back(*resources / "show-transitions");
            return folders;
          },
      .load_library =
          [](const fs::path& folder, const fs::path& cache) {
            // Clips are loaded at the size of the virtual camera's output.
            const auto [width, height] = vcam_core::kOutputSize;
            return show_trans::clip::load_library(folder, cache, width, height);
          },
      .make_player = [](std::vector<show_trans::clip::ClipInfo> clips,
                        std::uint64_t seed) -> std::expected<std::unique_ptr<StingerPlayer>, std::string> {
        auto player = show_trans::player::Player::create(std::move(clips), seed);
        if (!player) return std::unexpected(std::move(player.error()));
        return std::make_unique<TransStinger>(std::move(*player));
      },
  };
}

std::shared_ptr<ShowOutput> output_of(shell::App& app) { return app.state_or_make<ShowOutput>(); }
std::shared_ptr<showcams::Show> cams_of(shell::App& app) { return app.state_or_make<showcams::Show>(); }
std::shared_ptr<card::Cards> cards_of(shell::App& app) { return app.state_or_make<card::Cards>(); }

// Returns the launch it replaces, so a caller can put it back. A running show is not touched; the
// new launch counts from the next start.
Launch set_launch(shell::App& app, Launch launch) {
  ShowOutput& output = *output_of(app);
  std::lock_guard lock(output.launch_mutex);
  return std::exchange(output.launch, std::move(launch));
}

namespace {

// The show's permission, kept with the app's state.
struct Permission {
  // False until `allow` says otherwise, so until then `sync` can only stop a show.
  std::atomic<bool> allowed{false};
};

}  // namespace

// Only stores the permission; it takes effect at the next `sync`.
void allow(shell::App& app, bool allowed) { app.state_or_make<Permission>()->allowed.store(allowed); }

// Brings the show in line with the permission, the Director switch and the mode. It can be called
// repeatedly: a running show is left alone, and stopping a stopped one does nothing.
void sync(shell::App& app) {
  const bool director = show_switches::on(app, show_switches::Switch::Director);
  ShowOutput& output = *output_of(app);
  if (!app.state_or_make<Permission>()->allowed.load() || !director) {
    std::lock_guard lock(output.show.mutex);
    stop_locked(app, output);
    return;
  }
  const showmode::Mode mode = showmode::current();
  std::lock_guard lock(output.show.mutex);
  if (mode == showmode::Mode::Podcast) {
    stop_locked(app, output);
  } else if (!output.show.host) {
    start_locked(app, output, current_launch(output));
  }
}

// Looks at the output slot, not at the host. It takes OUT itself, so call it without OUT; holding
// SHOW is fine, as `stop_locked` does.
bool running(ShowOutput& output) {
  std::lock_guard lock(output.out.mutex);
  return output.out.out.has_value();
}

// The gift is only noted here and is queued at the show's next step. Without a show it is dropped.
void gift_sent(ShowOutput& output, std::string_view gift_name, std::uint32_t unit_value) {
  std::lock_guard lock(output.out.mutex);
  if (output.out.out) output.out.out->gift_sent(std::string(gift_name), unit_value);
}

void on_ack(ShowOutput& output, std::uint64_t seq, bool ok) {
  std::lock_guard lock(output.out.mutex);
  if (output.out.out) output.out.out->on_ack(seq, ok);
}

// Makes the fade twice as long as the time to the cover, so that its middle falls on the cover:
// 400 ms gives a fade of 800 ms. A cover at 0 still gives 1 ms, and long ones stop at `kMaxMs`.
player::transition::Transition fade_for_cover(std::uint32_t cover_ms) {
  // Widened first, because 3,000,000,000 doubled would wrap around in 32 bits.
  const std::uint64_t twice = std::uint64_t{cover_ms} * 2;
  return {.kind = player::transition::Kind::Fade,
          .ms = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(twice, 1, player::transition::kMaxMs))};
}

// Also starts the clip, so call it once for each scene change. Nullopt means that there is no
// player or that the clip has no cover point.
std::optional<player::transition::Transition> scene_stinger(ShowOutput& output, std::uint32_t ms) {
  StingerSlot& stinger = output.stinger;
  std::lock_guard lock(stinger.mutex);
  if (!stinger.player) return std::nullopt;
  const auto cover = stinger.player->cue(ms, TransitionReason::CameraSwitch);
  if (!cover) return std::nullopt;
  return fade_for_cover(*cover);
}

// Returns whether a player was there to tick. STINGER is held during the tick, so a stop cannot
// take the player away in the middle of it.
bool stinger_step(ShowOutput& output, show_trans::player::Sink& sink) {
  StingerSlot& stinger = output.stinger;
  std::lock_guard lock(stinger.mutex);
  if (!stinger.player) return false;
  stinger.player->tick(sink);
  return true;
}

void shutdown(shell::App& app) {
  // The show is stopped before the loaders are joined, so a loader that finishes late finds no
  // host and drops its clips.
  ShowOutput& output = *output_of(app);
  {
    std::lock_guard lock(output.show.mutex);
    stop_locked(app, output);
  }
  join_stinger_libraries(output);  // their last step takes SHOW
  if (const auto waits = app.try_state<ClipWaits>()) waits->cancel_all();
}

}  // namespace show_out
