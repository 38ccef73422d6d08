/*
 * Turns the director's actions into calls on the show's sinks: lights, cameras, powers, overlay
 * and stingers. Each `apply_tick` queues the gifts that have arrived, applies changes that have
 * come due, plays the step's transitions, carries out the actions and fires at most one queued
 * clip. World changes and camera cuts that belong to a transition wait in `pending_` until its
 * cover point. Step times are in microseconds, while durations in actions are in milliseconds. The
 * class takes no lock itself, so its callers must keep calls from overlapping.
 */
#include "show_out/studio_out.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

#include "base/log.hpp"
#include "show/demo/demo.hpp"
#include "show_switches/show_switches.hpp"

namespace show_out {
namespace {

namespace action = showdirector::types::action;
using showdirector::types::CueLook;

constexpr Time kBusyAfterFire = 1'500'000;      // the clip just fired is still starting
constexpr Time kBusyAskedUntil = 19'999'999;    // later, the powers are no longer asked

std::string item_text(const std::optional<std::uint32_t>& item) {
  return item ? fmt::format("Some({})", *item) : std::string("None");
}

bool has_tag(const std::vector<std::string>& tags, std::string_view tag) {
  return std::ranges::find(tags, tag) != tags.end();
}

// The light cue of a look; none for a blackout, which sends nothing.
std::optional<LightCue> look_cue(CueLook look) {
  switch (look) {
    case CueLook::Blinder: return LightCue{300, "blinder"};
    case CueLook::Color: return LightCue{std::nullopt, "color"};
    case CueLook::Strobe: return LightCue{1500, "strobe"};
    case CueLook::LongStrobe: return LightCue{3000, "strobe"};
    case CueLook::StrobeBurst: return LightCue{1500, "strobe"};
    case CueLook::Wash:
    case CueLook::Blackout: break;
  }
  return std::nullopt;
}

}  // namespace

// Differs from `wash_cue` in the takeover mood only, which gets the full "show.takeover" here.
std::string_view world_cue(Mood mood) {
  return mood == Mood::Takeover ? "show.takeover" : wash_cue(mood);
}

std::string_view wash_cue(Mood mood) {
  switch (mood) {
    case Mood::Calm: return "show.wash.calm";
    case Mood::Build: return "show.wash.build";
    case Mood::Peak: return "show.wash.peak";
    case Mood::Takeover: break;
  }
  return "show.wash.takeover";
}

std::optional<std::string_view> power_id(std::string_view kind) {
  static constexpr std::pair<std::string_view, std::string_view> kIds[] = {
      {"hype", "show_hype"},           {"spark", "show_spark"},           {"power", "show_power"},
      {"join_wave", "show_join_wave"}, {"fast_hands", "show_fast_hands"}, {"battle_end", "show_battle_end"}};
  for (const auto& [k, id] : kIds)
    if (k == kind) return id;
  return std::nullopt;
}

// The order matters. Gifts are taken first so that they can fire in this same step, and stingers
// play before the actions because `at_cover` needs their cover times. They therefore play in the
// mood from before this step's world change.
void StudioOut::apply_tick(Time now, std::span<const Action> actions) {
  take_gifts(now);
  apply_due(now);
  const std::vector<Cover> covers = play_stingers(now, actions);
  Flags flags;
  // Collected from the whole step beforehand, because a world action may come before the strobe
  // cue that changes its light.
  for (const Action& a : actions) {
    if (const auto* c = std::get_if<action::Cue>(&a)) {
      flags.strobe |= c->look == CueLook::Strobe || c->look == CueLook::LongStrobe;
      flags.burst |= c->look == CueLook::StrobeBurst;
    }
  }
  for (const Action& a : actions) act(now, a, covers, flags);
  fire_queued(now);
}

void StudioOut::gift_sent(std::string name, std::uint32_t unit_value) {
  // A gift without a clip of its own is left to the power action, which skips those that have one.
  if (gifts_.size() >= kMaxGifts || !gift_powers::has_clip(*gift_lists_, name)) return;
  gifts_.emplace_back(std::move(name), unit_value);
}

void StudioOut::take_gifts(Time now) {
  for (auto& [name, value] : std::exchange(gifts_, {})) {
    std::vector<std::string> ids = gift_powers::clip_ids(*gift_lists_, name);
    if (ids.empty()) continue;
    // A gift whose clips are already waiting is not queued again; the waiting entry keeps its
    // value and time.
    const bool queued = std::ranges::any_of(clips_.entries, [&](const auto& e) { return e.clip_ids == ids; });
    if (!queued) clips_.entries.push_back({value, now, std::move(ids)});
  }
}

void StudioOut::apply_due(Time now) {
  std::vector<Pending> due;
  std::erase_if(pending_, [&](Pending& p) {
    // Uses the same slack as `at_cover`, so a change is never put off there that would already
    // count as due here.
    if (p.due > now + kDueSlack) return false;
    due.push_back(std::move(p));
    return true;
  });
  for (const Pending& p : due) apply(now, p.change);
}

std::vector<StudioOut::Cover> StudioOut::play_stingers(Time now, std::span<const Action> actions) {
  std::vector<Cover> covers;
  for (const Action& a : actions) {
    const auto* t = std::get_if<action::Transition>(&a);
    if (!t) continue;
    if (const auto cover = sinks_.stingers->play(t->reason, mood_, t->ms)) {
      covers.push_back({t->reason, now + Time{*cover} * 1000});
    } else {
      // Without a cover point the middle of the transition is used: 800 ms times 500 is 400,000
      // microseconds, or 400 ms.
      covers.push_back({t->reason, now + Time{t->ms} * 500});
      base::log_error(fmt::format("show: transition {} has no clip cover point, cover at {} ms",
                                  showdirector::types::name(t->reason), t->ms / 2));
    }
  }
  return covers;
}

void StudioOut::act(Time now, const Action& a, std::span<const Cover> covers, Flags flags) {
  if (const auto* world = std::get_if<action::World>(&a)) {
    on(now, *world, covers, flags);
  } else if (const auto* power = std::get_if<action::Power>(&a)) {
    on(now, *power);
  } else if (const auto* cue = std::get_if<action::Cue>(&a)) {
    on(now, *cue);
  } else if (const auto* cut = std::get_if<action::Cut>(&a)) {
    at_cover(now, CameraCut{cut->cam, cut->framing, cut->hold_ms}, TransitionReason::CameraSwitch, covers);
  } else if (const auto* video = std::get_if<action::Video>(&a)) {
    if (switches_->on(show_switches::Switch::Videos) && !show::viewers::is_demo_user(video->user))
      write_video_job(now, *video);
  } else if (const auto* card = std::get_if<action::Card>(&a)) {
    if (switches_->on(show_switches::Switch::Alerts)) sinks_.overlay->show(card->text, card->user);
  } else if (const auto* laser = std::get_if<action::Laser>(&a)) {
    base::log_info(fmt::format("show: laser_request:{} logged, not sent", laser->name));
  } else if (std::holds_alternative<action::StopAll>(a)) {
    stop_all(now);
  }
  // A transition was played with the step's stingers.
}

void StudioOut::on(Time now, const action::World& world, std::span<const Cover> covers, Flags flags) {
  mood_ = world.mood;
  tags_ = world.tags;
  std::string_view id = world_cue(world.mood);
  // Tags win over the step's cues, and a strobe wins over a burst. A calm world with a strobe in
  // the same step is lit as "show.takeover", while `mood_` stays calm.
  if (has_tag(tags_, "energy:takeover")) {
    id = "show.takeover";
  } else if (has_tag(tags_, "energy:drop")) {
    id = "show.wash.takeover";
  } else if (flags.strobe) {
    id = "show.takeover";
  } else if (flags.burst) {
    id = "show.wash.takeover";
  }
  base::log_info(fmt::format("show: world {} as {}", item_text(world.item), id));
  at_cover(now, LightCue{std::nullopt, std::string(id)}, TransitionReason::WorldChange, covers);
}

void StudioOut::on(Time now, const action::Power& power) {
  const auto id = power_id(power.kind);
  if (!id) {
    base::log_error(fmt::format("show: no power for kind {}", power.kind));
    return;
  }
  // A power without a gift fires at once. It skips the queue and leaves `last_fire_` alone, so it
  // does not delay the queued clips.
  if (!power.gift) {
    sinks_.powers->fire({std::string(*id)});
    return;
  }
  const auto& [gift, coins] = *power.gift;
  if (gift_powers::has_clip(*gift_lists_, gift)) return;  // the gift's own clip comes through `gift_sent`
  // The ids run from the gift's own clips through the power for its value to the general one for
  // the kind.
  std::vector<std::string> ids = gift_powers::clip_ids(*gift_lists_, gift);
  ids.push_back(gift_powers::power_for(gift, coins));
  ids.emplace_back(*id);
  clips_.entries.push_back({coins, now, std::move(ids)});
}

void StudioOut::on(Time now, const action::Cue& cue) {
  std::optional<LightCue> light = look_cue(cue.look);
  if (cue.look == CueLook::Wash) {
    // Checked before the cast, so that `mood_` never holds a value outside the enum.
    if (cue.arg > static_cast<std::uint8_t>(Mood::Takeover)) return;  // not a mood: nothing to wash in
    mood_ = static_cast<Mood>(cue.arg);
    light = LightCue{std::nullopt, std::string(wash_cue(mood_))};
  }
  if (light) this->cue(now, *light, cue.on_beat ? Quantize::Bar : Quantize::Now);
}

void StudioOut::at_cover(Time now, Change change, TransitionReason reason, std::span<const Cover> covers) {
  // The first cover with the same reason counts. Without one, or with one that is already due, the
  // change is applied at once.
  const auto cover = std::ranges::find(covers, reason, &Cover::reason);
  if (cover != covers.end() && cover->at > now + kDueSlack) {
    pending_.push_back({cover->at, std::move(change)});
    return;
  }
  apply(now, change);
}

void StudioOut::apply(Time now, const Change& change) {
  if (const auto* cut = std::get_if<CameraCut>(&change)) {
    sinks_.cameras->cut(cut->cam, cut->framing, cut->hold_ms);
  } else {
    cue(now, std::get<LightCue>(change), Quantize::Now);
  }
}

void StudioOut::fire_queued(Time now) {
  bool busy = false;
  if (last_fire_) {
    const Time since = showdirector::types::elapsed(*last_fire_, now);
    // One second after a clip it is busy in any case, and after 10 seconds the powers are asked.
    // From 20 seconds on it counts as free, so a sink that stays busy cannot block the queue for
    // good.
    busy = since < kBusyAfterFire || (since <= kBusyAskedUntil && sinks_.powers->busy());
  }
  if (auto ids = clips_.next(now, busy)) {
    sinks_.powers->fire(std::move(*ids));
    last_fire_ = now;
  }
}

void StudioOut::stop_all(Time now) {
  sinks_.powers->stop_all();
  sinks_.overlay->clear();
  // Only holds that have not yet run out are released.
  for (const Held& h : std::exchange(held_, {}))
    if (h.release > now) sinks_.lights->release(h.seq);
  pending_.clear();
  clips_.entries.clear();
  // Forgotten, so that the next clip need not wait for one that was just stopped.
  last_fire_.reset();
  sinks_.cameras->stop_all();
}

void StudioOut::cue(Time now, const LightCue& light, Quantize at) {
  auto seq = sinks_.lights->cue(light.id, at, light.hold_ms);
  // A cue that failed has no number and is recorded nowhere, so there is nothing to acknowledge or
  // release.
  if (!seq) {
    base::log_error(fmt::format("show: cue {} not sent: {}", light.id, seq.error()));
    return;
  }
  // Drops the oldest number when full; a late ack for it then finds nothing and is ignored.
  if (sent_.size() >= kMaxSent) sent_.pop_front();
  sent_.push_back(*seq);
  if (light.hold_ms) {
    // Clears out holds that have ended, so the list does not grow during a show. A strobe of 1500
    // ms is kept until `now` + 1,500,000.
    std::erase_if(held_, [now](const Held& h) { return h.release <= now; });
    held_.push_back({*seq, now + Time{*light.hold_ms} * 1000});
  }
}

// Any answer settles the cue, whether it succeeded or not.
void StudioOut::on_ack(std::uint64_t seq, bool /*ok*/) {
  if (const auto it = std::ranges::find(sent_, seq); it != sent_.end()) sent_.erase(it);
}

}  // namespace show_out
