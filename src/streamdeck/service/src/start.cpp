/*
 * Joins one shared deck state to the studio and starts the runner on it. The camera sources are
 * read once directly; after that the event listeners keep the sources, the revision and the clip
 * on air current. Runner and listeners hold the state by shared pointer, so it lives as long as
 * the last of them. The runner starts last, when the sources are filled in and the listeners and
 * trigger actions are registered.
 */
#include <string_view>

#include "hooks.hpp"
#include "json/read.hpp"
#include "library/library.hpp"
#include "player_engine/player.hpp"
#include "remote/app_output.hpp"
#include "shell/app.hpp"
#include "streamdeck/service/start.hpp"
#include "triggers/deck_actions.hpp"

namespace streamdeck::service {
namespace {

// Trigger firing reaches the deck's key actions through this.
class Actions final : public triggers::DeckActions {
 public:
  void play_video(shell::App& app, std::string video, bool guest) override {
    // The `service::` is needed: the bare name would find this member first and call itself
    // without end.
    service::play_video(app, std::move(video), guest);
  }
  bool switch_source(shell::App& app, const std::string& source) override {
    return service::switch_source(app, source);
  }
};

void read_sources(shell::App& app, Guarded& deck) {
  const auto player = app.try_state<player_engine::Player>();
  if (!player || !player->shared().ctl) return;
  // Read before the deck lock is taken, so the lock covers only the move into the state.
  auto sources = player->shared().ctl->deck_sources();
  std::lock_guard lock(deck.lock);
  deck.state.sources = std::move(sources);
}

void listen(shell::App& app, const std::shared_ptr<Guarded>& deck) {
  app.listen("setup://sources", [&app, deck](std::string_view) { read_sources(app, *deck); });
  app.listen("trigger://changed", [deck](std::string_view) {
    std::lock_guard lock(deck->lock);
    // Nothing about the triggers is stored here; the raised number is the whole message.
    ++deck->state.revision;
  });
  app.listen("player://state", [deck](std::string_view payload) {
    const auto event = json::read<PlayerEv>(payload);
    // A payload that does not parse leaves the clip on air as it was.
    if (!event) return;
    std::lock_guard lock(deck->lock);
    deck->state.air.step(*event);
  });
}

}  // namespace

std::shared_ptr<DeckService> start(shell::App& app, std::unique_ptr<streamdeck::hid::HidBackend> backend,
                                   std::shared_ptr<base::Clock> clock) {
  auto deck = std::make_shared<Guarded>();
  const auto clips = library::clips_dir(app);
  const base::Clock::Instant started = clock->now();
  RunnerParts parts{studio_hooks(app, clips ? std::optional(*clips) : std::nullopt, clock, started), deck,
                    std::move(backend), clock, remote::clip_job_id};
  read_sources(app, *deck);
  listen(app, deck);
  app.manage(std::shared_ptr<triggers::DeckActions>(std::make_shared<Actions>()));
  return DeckService::start_runner(std::move(parts));
}

}  // namespace streamdeck::service
