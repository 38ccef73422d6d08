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

class TransStinger final : public StingerPlayer {
 public:
  explicit TransStinger(show_trans::player::Player player) : player_(std::move(player)) {}
  void set_mood(std::string mood) override { player_.set_mood(std::move(mood)); }
  std::optional<std::uint32_t> cue(std::uint32_t ms, TransitionReason reason) override {
    const show_trans::player::Cover cover = player_.cue(ms, reason);
    return cover.covers ? std::optional(cover.ms_to_cover) : std::nullopt;
  }
  void tick(show_trans::player::Sink& sink) override { player_.tick(sink); }

 private:
  show_trans::player::Player player_;
};

struct LaunchSlot {
  std::mutex mutex;
  Launch launch = Launch::standard();
};

LaunchSlot& launch_slot() {
  static LaunchSlot slot;
  return slot;
}

Launch current_launch() {
  std::lock_guard lock(launch_slot().mutex);
  return launch_slot().launch;
}

// The step closure: the output's step under OUT, then the camera events.
void step(show::Time now, std::vector<Action> actions) {
  {
    std::lock_guard lock(OUT.mutex);
    if (OUT.out) OUT.out->apply_tick(now, actions);
  }
  for (auto& event : showcams::drain_events()) show::feed(std::move(event));
}

// Under SHOW.
void stop_locked(shell::App& app) {
  if (!SHOW.host && !running()) return;
  show::set_feed(std::nullopt);
  SHOW.host.reset();  // tells the thread to stop and joins it
  {
    std::lock_guard lock(OUT.mutex);
    OUT.out.reset();
  }
  std::unique_ptr<StingerPlayer> player;
  {
    std::lock_guard lock(STINGER.mutex);
    player = std::move(STINGER.player);
  }
  player.reset();  // joins the player's workers outside STINGER
  card::clear();
  livekeys::publish(app, "show", {});
}

// Under SHOW.
void start_locked(shell::App& app, const Launch& launch) {
  const auto data_dir = app.app_data_dir();
  if (!data_dir) {
    base::log_error(fmt::format("show: not started: {}", data_dir.error()));
    return;
  }
  const fs::path show_dir = *data_dir / "show";
  const std::uint64_t start_ms = wall_ms();
  auto recorder = show::record::Recorder::open(show_dir / "recordings", start_ms);
  if (!recorder) {
    base::log_error(fmt::format("show: not started: {}", recorder.error()));
    return;
  }
  Sinks sinks = launch.make_sinks(app);
  start_stinger_library(launch, launch.stinger_folders(show_dir), show_dir / "transitions-cache", start_ms,
                        ++SHOW.generation);
  {
    std::lock_guard lock(OUT.mutex);
    OUT.out.emplace(show_dir / "video-jobs.jsonl", start_ms, std::move(sinks), show_switches::switches_of(app));
  }
  showdirector::director::Director director = launch.make_director();
  card::forget_top();
  auto host = show::ShowHost::start(
      show::Core{.director = std::move(director),
                 .recorder = std::move(*recorder),
                 .out = step,
                 .heard_gift = [](std::string_view user, std::uint64_t coins) { card::heard_gift(user, coins); }},
      launch.step_clock());
  if (!host) {
    base::log_error(fmt::format("show: not started: {}", host.error()));
    return;
  }
  show::set_feed(host->sender());
  for (auto& event : showcams::snapshot()) show::feed(std::move(event));
  SHOW.host.emplace(std::move(*host));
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
            std::vector<fs::path> folders;
            if (const char* extra = std::getenv("STUDIO_SHOW_TRANSITIONS")) folders.emplace_back(extra);
            folders.push_back(show_dir / "transitions");
            if (auto resources = shell::paths::resource_dir()) folders.push_back(*resources / "show-transitions");
            return folders;
          },
      .load_library =
          [](const fs::path& folder, const fs::path& cache) {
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

Launch set_launch(Launch launch) {
  std::lock_guard lock(launch_slot().mutex);
  return std::exchange(launch_slot().launch, std::move(launch));
}

namespace {

// The show's permission, kept with the app's state.
struct Permission {
  std::atomic<bool> allowed{false};
};

}  // namespace

void allow(shell::App& app, bool allowed) { app.state_or_make<Permission>()->allowed.store(allowed); }

void sync(shell::App& app) {
  const bool director = show_switches::on(app, show_switches::Switch::Director);
  if (!app.state_or_make<Permission>()->allowed.load() || !director) {
    std::lock_guard lock(SHOW.mutex);
    stop_locked(app);
    return;
  }
  const showmode::Mode mode = showmode::current();
  std::lock_guard lock(SHOW.mutex);
  if (mode == showmode::Mode::Podcast) {
    stop_locked(app);
  } else if (!SHOW.host) {
    start_locked(app, current_launch());
  }
}

bool running() {
  std::lock_guard lock(OUT.mutex);
  return OUT.out.has_value();
}

void gift_sent(std::string_view gift_name, std::uint32_t unit_value) {
  std::lock_guard lock(OUT.mutex);
  if (OUT.out) OUT.out->gift_sent(std::string(gift_name), unit_value);
}

void on_ack(std::uint64_t seq, bool ok) {
  std::lock_guard lock(OUT.mutex);
  if (OUT.out) OUT.out->on_ack(seq, ok);
}

player::transition::Transition fade_for_cover(std::uint32_t cover_ms) {
  const std::uint64_t twice = std::uint64_t{cover_ms} * 2;
  return {.kind = player::transition::Kind::Fade,
          .ms = static_cast<std::uint32_t>(std::clamp<std::uint64_t>(twice, 1, player::transition::kMaxMs))};
}

std::optional<player::transition::Transition> scene_stinger(std::uint32_t ms) {
  std::lock_guard lock(STINGER.mutex);
  if (!STINGER.player) return std::nullopt;
  const auto cover = STINGER.player->cue(ms, TransitionReason::CameraSwitch);
  if (!cover) return std::nullopt;
  return fade_for_cover(*cover);
}

bool stinger_step(show_trans::player::Sink& sink) {
  std::lock_guard lock(STINGER.mutex);
  if (!STINGER.player) return false;
  STINGER.player->tick(sink);
  return true;
}

void shutdown(shell::App& app) {
  {
    std::lock_guard lock(SHOW.mutex);
    stop_locked(app);
  }
  join_stinger_libraries();  // their last step takes SHOW
  if (const auto waits = app.try_state<ClipWaits>()) waits->cancel_all();
}

}  // namespace show_out
