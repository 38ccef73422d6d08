// Carrying out live actions and telling key faces whether a live key is on.
#include "json/value.hpp"
#include "json/write.hpp"
#include "livekeys/livekeys.hpp"
#include "livekeys/neighbours.hpp"
#include "player/setup/commands.hpp"
#include "player_engine/player.hpp"
#include "shell/app.hpp"
#include "show/feed.hpp"
#include "showdirector/types.hpp"
#include "triggers/triggers.hpp"

namespace livekeys {
namespace {

// Null both without a player and when the player has no camera control; callers need just the one
// check.
std::shared_ptr<player::setup::CameraCtl> camera_ctl(shell::App& app) {
  const auto player = app.try_state<player_engine::Player>();
  return player ? player->shared().ctl : nullptr;
}

// Toggles a camera switch and, when that worked, tells the pages the sources changed.
template <typename Toggle>
bool toggle(shell::App& app, const std::optional<std::string>& source, Toggle toggle_for) {
  // An empty `source` stands for the live one. An unknown source makes the member function return
  // false, and then no event goes out.
  const auto ctl = camera_ctl(app);
  if (!ctl || !((*ctl).*toggle_for)(source)) return false;
  player::setup::notify_sources([&app](std::string_view event, const json::Value& payload) {
    app.emit(event, json::to_text(payload));
  });
  return true;
}

bool flip_beat_fx(shell::App& app) {
  std::atomic<bool>& on = beat_effects_of(app)->on;
  bool was = on.load();
  // A failed exchange, spurious or real, reloads `was`, so the loop ends with `was` holding the
  // value actually replaced and !was the one stored. Two flips at the same moment therefore cancel
  // out instead of one being lost.
  while (!on.compare_exchange_weak(was, !was)) {
  }
  json::Object payload;
  payload.append("beat_fx.on", json::Value(!was));
  app.emit("live://beat_fx", json::to_text(json::Value(std::move(payload))));
  return true;
}

}  // namespace

// Created on first use, so flip_beat_fx and key_on share one flag whichever runs first.
std::shared_ptr<BeatEffects> beat_effects_of(shell::App& app) { return app.state_or_make<BeatEffects>(); }

bool run(shell::App& app, triggers::LiveAction action) {
  // One overload for each kind of action; std::visit does not compile if an alternative has none,
  // so a new kind of live action must be given its own here.
  struct Run {
    shell::App& app;
    bool operator()(const triggers::live::Follow& f) const {
      return toggle(app, f.source, &player::setup::CameraCtl::toggle_follow_for);
    }
    bool operator()(const triggers::live::Green& g) const {
      return toggle(app, g.source, &player::setup::CameraCtl::toggle_green_for);
    }
    bool operator()(const triggers::live::BeatFx&) const { return flip_beat_fx(app); }
    bool operator()(const triggers::live::Rule& r) const {
      const auto rules = app.try_state<RuleFiring>();
      // False covers both a missing rule engine and a rule that did not fire.
      return rules && rules->fire_rule_now(app, r.id);
    }
    bool operator()(const triggers::live::Show& s) const {
      const auto key = showdirector::types::DeckKey::from_name(s.key);
      // An unknown name such as "party" stops here, before the show feed is looked up.
      return key && show::feed(*show::feed_of(app), showdirector::types::event::Key{*key});
    }
    bool operator()(const triggers::live::Cue& c) const {
      const auto link = app.try_state<CueLink>();
      // Sent without a hold time, for now, and marked as coming from "deck". Only success is
      // passed on: the sequence number and the error text are both dropped.
      return link && link->send_cue_seq(c.id, std::nullopt, show_link::msg::At::Now, "deck").has_value();
    }
  };
  return std::visit(Run{app}, action);
}

// Works from the registered item rather than from the text of the id, so a key that is not
// published reads as off even while its switch is on.
bool key_on(shell::App& app, std::string_view id) {
  const auto registry = app.try_state<triggers::Triggers>();
  if (!registry) return false;
  const auto item = registry->lookup(id);
  const auto* live = item ? std::get_if<triggers::run::Live>(&item->run) : nullptr;
  if (!live) return false;
  // (follow, green) of the named source, or of the live one.
  const auto switches = [&app](const std::optional<std::string>& source) -> std::optional<std::pair<bool, bool>> {
    const auto ctl = camera_ctl(app);
    // No camera control and no pair for the source both give nullopt, which the callers below read
    // as off.
    return ctl ? ctl->switches_for(source) : std::nullopt;
  };
  if (const auto* f = std::get_if<triggers::live::Follow>(&live->action)) {
    const auto on = switches(f->source);
    return on && on->first;
  }
  if (const auto* g = std::get_if<triggers::live::Green>(&live->action)) {
    const auto on = switches(g->source);
    return on && on->second;
  }
  // Of the remaining kinds only beat effects has a lasting state; rule, show and cue keys are
  // one-shot and stay unlit.
  return std::holds_alternative<triggers::live::BeatFx>(live->action) && beat_effects_of(app)->on.load();
}

}  // namespace livekeys
