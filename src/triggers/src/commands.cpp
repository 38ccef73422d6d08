/*
 * Turns what the registry holds into effects on the running app. Firing looks up an item, visits
 * its run to emit an event or call a managed service, and reports the outcome in a closing event.
 * Services are looked up at the moment of firing, so a missing one decides the outcome instead of
 * breaking the call.
 */
#include "triggers/commands.hpp"

#include "json/write_record.hpp"
#include "shell/app.hpp"
#include "streamdeck/service.hpp"
#include "triggers/deck_actions.hpp"
#include "triggers/live_actions.hpp"

namespace triggers {
namespace {

// The guest flag of the deck's video list; false without a deck service.
bool deck_guest(shell::App& app) {
  const auto deck = app.try_state<streamdeck::DeckService>();
  if (!deck) return false;
  // The flag is copied out under the service's lock, which is released on return, before
  // play_video is called.
  std::lock_guard guard(deck->shared().lock);
  return deck->shared().state.guest;
}

// Carries out the item's run; the outcome.
bool act(shell::App& app, const Trigger& item) {
  // One overload per alternative of Run, so a new alternative does not compile until it is handled
  // here.
  struct Act {
    shell::App& app;
    const Trigger& item;
    bool operator()(const run::Sound& sound) const {
      app.emit("sound://ask", json::write(SoundAsk{sound.url, true}));
      return true;
    }
    bool operator()(const run::Video& video) const {
      const bool guest = deck_guest(app);
      if (const auto deck = app.try_state<DeckActions>()) deck->play_video(app, video.id, guest);
      return true;
    }
    bool operator()(const run::Source& source) const {
      const auto deck = app.try_state<DeckActions>();
      return deck && deck->switch_source(app, source.id);
    }
    bool operator()(const run::Event&) const {
      app.emit("trigger://fire", json::write(FireMsg{item.id}));
      return true;
    }
    bool operator()(const run::Live& live) const {
      const auto actions = app.try_state<LiveActions>();
      return actions && actions->run(app, live.action);
    }
  };
  return std::visit(Act{app, item}, item.run);
}

}  // namespace

json::Value trigger_list(const Triggers& registry) { return json::to_value(registry.list()); }

std::optional<std::string> trigger_publish(shell::App& app, Triggers& registry, const std::string& owner,
                                           std::vector<Trigger> items) {
  auto changed = registry.publish(owner, std::move(items));
  if (!changed) return std::move(changed.error());
  // The payload is JSON null: listeners learn only that something changed and must fetch the list
  // themselves.
  if (*changed) app.emit("trigger://changed", "null");
  return std::nullopt;
}

bool fire_from(shell::App& app, std::string_view key) {
  const auto registry = app.try_state<Triggers>();
  if (!registry) return false;
  const std::optional<Trigger> item = registry->lookup(key);
  // An unknown key skips act, so only the closing event goes out, with ok false.
  const bool ok = item && act(app, *item);
  app.emit("trigger://fired", json::write(FiredMsg{std::string(key), ok}));
  return ok;
}

}  // namespace triggers
