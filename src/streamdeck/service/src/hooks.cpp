/*
 * Builds the closures through which the runner reaches the studio. The poster, thumbnail and
 * trigger look-ups answer nothing when the file, player or registry they need is absent, and key
 * actions are passed on to the functions declared in start.hpp. Closures that need the app hold it
 * by reference, so it has to outlive them. Player and trigger registry are looked up again at each
 * call, while the library's list of unkeyed clips is taken once, when the hooks are built.
 */
#include "hooks.hpp"

#include <string>

#include "api/rules.hpp"
#include "base/files.hpp"
#include "json/write_record.hpp"
#include "library/library.hpp"
#include "livekeys/livekeys.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "streamdeck/other_app.hpp"
#include "streamdeck/service/start.hpp"
#include "triggers/commands.hpp"
#include "triggers/triggers.hpp"

namespace streamdeck::service {
namespace {

constexpr std::chrono::milliseconds kTick{150};

std::optional<std::vector<std::uint8_t>> poster(const std::optional<std::filesystem::path>& clips,
                                                const std::string& video) {
  // Video ids of user keys come from published triggers: only a clip id names a file.
  if (!clips || !api::valid_id(video)) return std::nullopt;
  const auto bytes = base::read_file(*clips / (video + ".still.webp"));
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::optional<Thumbs> thumbs(shell::App& app, std::uint64_t seq) {
  const auto player = app.try_state<player_engine::Player>();
  if (!player) return std::nullopt;
  auto& set = *player->shared().thumbs;
  // Counted before the look, so a call that finds nothing newer than `seq` counts too.
  ++set.deck_reads;
  auto tiles = set.newer(seq);
  if (!tiles) return std::nullopt;
  Thumbs out{tiles->first, {}};
  for (auto& [id, pixels] : tiles->second) out.by_source.insert_or_assign(std::move(id), std::move(pixels));
  return out;
}

std::optional<pages::Offer> lookup(shell::App& app, const std::string& id) {
  const auto registry = app.try_state<triggers::Triggers>();
  if (!registry) return std::nullopt;
  const auto item = registry->lookup(id);
  if (!item) return std::nullopt;
  // The label is offered for whatever the trigger runs; a trigger that switches a source leaves
  // the video empty.
  pages::Offer offer{item->label, std::nullopt};
  if (const auto* video = std::get_if<triggers::run::Video>(&item->run)) offer.video = video->id;
  return offer;
}

}  // namespace

Hooks studio_hooks(shell::App& app, std::optional<std::filesystem::path> clips, std::shared_ptr<base::Clock> clock,
                   base::Clock::Instant started) {
  Hooks hooks;
  hooks.emit_status = [&app](const DeckStatus& status) { app.emit(kStatusEvent, json::write(status)); };
  hooks.play_video = [&app](const std::string& video, bool guest) { play_video(app, video, guest); };
  hooks.stop_video = [&app] { stop_video(app); };
  hooks.ticks = [clock, started] {
    // The division drops the remainder: 149 ms gives 0, 150 ms gives 1 and 450 ms gives 3.
    // `started` must not lie ahead of the clock, since a negative count would wrap to a huge one.
    return static_cast<std::uint64_t>((clock->now() - started) / kTick);
  };
  hooks.poster = [clips = std::move(clips)](const std::string& video) { return poster(clips, video); };
  // Without a library the hook stays empty, which the runner takes as false.
  if (const auto studio = app.try_state<library::Zovuzo>())
    hooks.unkeyed = [keys = studio->api.no_keys()](const std::filesystem::path& clip) { return keys->contains(clip); };
  hooks.switch_source = [&app](const std::string& source) { return switch_source(app, source); };
  hooks.lock = [] { return take_deck_lock(); };
  hooks.thumbs = [&app](std::uint64_t seq) { return thumbs(app, seq); };
  hooks.lookup_trigger = [&app](const std::string& id) { return lookup(app, id); };
  hooks.fire_trigger = [&app](const std::string& id) { return triggers::fire_from(app, id); };
  hooks.live_key_on = [&app](const std::string& id) { return livekeys::key_on(app, id); };
  hooks.other_app_running = [] { return other_app::running(); };
  hooks.emit_page = [&app](std::size_t page) { app.emit(kPageEvent, std::to_string(page)); };
  return hooks;
}

}  // namespace streamdeck::service
