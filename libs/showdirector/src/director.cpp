/*
 * Turns show events and the passing of time into a queue of actions. push() sends each event to
 * its on() handler, which feeds the energy, picker, line-up, camera and library and realizes the
 * moments that come back; tick() does the work that depends only on time. Actions go through
 * emit(), where the gate may change or drop them and where cuts and world changes ask for a
 * stinger. transition() spaces those stingers and queues them itself, and take_actions() hands
 * over the queue and leaves it empty.
 */
#include "showdirector/director.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "base/panic.hpp"

namespace showdirector::director {
namespace {

using types::TransitionReason;
namespace action = types::action;
namespace event = types::event;

constexpr std::uint64_t kBigGift = 1000;
constexpr Time kTransitionSpacing = types::seconds(4);
constexpr Time kAutoBase = types::seconds(40);
constexpr std::uint64_t kAutoSpread = 20'000'000;  // µs: random transitions come 40 to 60 s apart
constexpr Time kRemixEvery = types::seconds(180);
// The hold sent with each cut equals the 4 s for which the camera refuses to cut again on a beat.
constexpr std::uint32_t kCutHoldMs = 4000;
constexpr std::uint32_t kSameCamCutsWithoutTransition = 3;

// -1, 0 or 1: which side leads.
int lead(std::uint32_t left, std::uint32_t right) { return left > right ? 1 : (left < right ? -1 : 0); }

std::uint32_t transition_ms(bool story, types::Mood mood) {
  if (story) return 300;
  switch (mood) {
    case types::Mood::Calm: return 1000;
    case types::Mood::Build: return 600;
    case types::Mood::Peak: return 400;
    case types::Mood::Takeover: return 300;
  }
  return 1000;
}

}  // namespace

Director::Director() : Director(library::Library::seeded()) {}

Director::Director(library::Library library) : library_(std::move(library)) {}

Director Director::with_library(library::Library library) {
  if (library.items().size() < 2) base::panic("the show director needs a clip library of at least two items");
  return Director(std::move(library));
}

std::vector<Action> Director::take_actions() { return std::exchange(actions_, {}); }

// The event is moved into its handler, so the handlers that take it by value can keep its strings
// without copying them.
void Director::push(Event event, Time now) {
  std::visit([&](auto&& e) { on(std::move(e), now); }, std::move(event));
}

void Director::on(const event::Gift& gift, Time now) {
  // Widened to 64 bits before multiplying: 50,000 coins times 100,000 is 5,000,000,000, too large
  // for 32 bits. A count of 0 counts as one gift.
  const std::uint64_t value = std::uint64_t{gift.coins} * std::max<std::uint64_t>(gift.count, 1);
  energy_.add_gifts(static_cast<double>(value), now);
  lineup_.add(gift.user, gift.gift, gift.count, now);
  if (!top_ || value >= top_->value) top_ = TopGifter{gift.user, value};
  // Remembers where the queue ends now, so that the loop below names this gift only on the powers
  // it caused, not on those already queued.
  const std::size_t first_new = actions_.size();
  if (const std::optional<picker::Moment> moment = picker_.gift(gift.user, value, now)) {
    realize(*moment, now);
  } else if (value >= kBigGift && !picker_.hold()) {
    power(now);  // every big gift gets a plain power at once, whether its takeover waits or queues
  }
  for (std::size_t i = first_new; i < actions_.size(); ++i) {
    if (auto* fired = std::get_if<action::Power>(&actions_[i])) fired->gift = action::PowerGift{gift.gift, gift.coins};
  }
}

void Director::on(const event::Like& like, Time now) {
  energy_.add_likes(like.count, now);
  picker_.add_likes(like.count);
}

void Director::on(const event::Share&, Time now) { energy_.add_chat(0.5, now); }

void Director::on(const event::Join&, Time) { picker_.add_join(); }

void Director::on(event::Chat chat, Time now) {
  if (gate_.note_chat(chat.user, chat.text)) return;  // the opt-out command itself is not chat
  energy_.add_chat(1.0, now);
  library_.steer_chat(chat.text, now);
  wish(types::Framing::Face, 1, now);
  if (quotes_.size() == kQuoteLimit) quotes_.pop_front();
  quotes_.push_back({std::move(chat.user), std::move(chat.text)});
}

void Director::on(const event::BattleStart&, Time now) {
  battle_ = {true, 0, 0};
  world({"theme:battle"}, now);
  wish(types::Framing::Stage, 2, now);
}

void Director::on(const event::BattleScore& score, Time now) {
  // Only a change of leader gives the cue: from 10:8 to 10:10 the lead goes from 1 to 0 and
  // counts, from 10:8 to 12:8 it does not. A battle starts at 0:0, so the first score with a
  // leader counts too.
  if (battle_.active && lead(battle_.left, battle_.right) != lead(score.left, score.right)) {
    emit(action::Cue{false, types::CueLook::Color, 0}, now);
  }
  battle_ = {true, score.left, score.right};
}

void Director::on(const event::BattleEnd&, Time now) {
  battle_.active = false;
  emit(action::Power{"battle_end", std::nullopt, 2}, now);
  transition(TransitionReason::RoundEnd, now);
}

void Director::on(const event::Beat& beat, Time now) {
  energy_.set_beat(beat.strength, now);
  for (const picker::Moment& moment : picker_.beat(beat.downbeat, now, beat.bpm)) realize(moment, now);
  // The flag stays set while the show holds or no downbeat comes, so several mood changes in
  // between end in one wash, for the mood that is current then.
  if (beat.downbeat && mood_changed_ && !picker_.hold()) {
    mood_changed_ = false;
    emit(action::Cue{true, types::CueLook::Wash, static_cast<std::uint8_t>(mood_)}, now);
  }
  if (const std::optional<camera::Shot> shot = camera_.on_beat(now, quiet(now))) cut(*shot, now);
}

void Director::on(const event::Drop&, Time now) {
  if (const std::optional<picker::Moment> moment = picker_.drop(now)) realize(*moment, now);
}

void Director::on(const event::Hands& hands, Time now) {
  energy_.set_hands(hands.level, now);
  if (const std::optional<picker::Moment> moment = picker_.hands(hands.level, now)) realize(*moment, now);
}

void Director::on(const event::Key& key, Time now) {
  using types::DeckKey;
  switch (key.key.code) {
    case DeckKey::Drop:
      realize(picker::moment::Drop{}, now);  // the key fires whatever the cooldown or hold
      break;
    case DeckKey::Calm:
      energy_.force_calm(now);
      // The wash goes out right here, so the mood is stored and the flag cleared; otherwise a wash
      // still owed from an earlier change would follow on the next downbeat.
      mood_ = types::Mood::Calm;
      mood_changed_ = false;
      emit(action::Cue{false, types::CueLook::Wash, static_cast<std::uint8_t>(types::Mood::Calm)}, now);
      break;
    case DeckKey::Story:
      video("story", top_ ? std::string_view(top_->user) : std::string_view("crowd"), now);
      wish(types::Framing::Face, 2, now);
      story_ = true;
      story_until_ = now + kStoryLength;
      break;
    case DeckKey::Battle:
      world({"theme:battle"}, now);
      wish(types::Framing::Stage, 2, now);
      break;
    case DeckKey::Hype:
      emit(action::Cue{false, types::CueLook::Color, 0}, now);
      emit(action::Power{"hype", std::nullopt, 2}, now);
      break;
    case DeckKey::Hold:
      picker_.toggle_hold();
      break;
    case DeckKey::Blackout:
      if (gate_.confirm(key.key, now)) emit(action::Cue{false, types::CueLook::Blackout, 0}, now);
      break;
    case DeckKey::StopAll:
      // The gate lets a stop-all through only after the confirming press, so this check has to
      // come before the emit.
      if (!gate_.confirm(key.key, now)) break;
      picker_.clear();
      lineup_.clear();
      camera_.clear_wish();
      story_ = false;
      // Emptied before the emit, so that nothing queued earlier is handed out ahead of the stop.
      actions_.clear();
      emit(action::StopAll{}, now);
      break;
  }
}

void Director::on(event::CamAdd add, Time) { camera_.add(std::move(add.info)); }

void Director::on(const event::CamRemove& remove, Time now) {
  if (const std::optional<camera::Shot> shot = camera_.remove(remove.id, now)) cut(*shot, now);
  // With no camera on show the last one is forgotten, so the next cut counts as a camera switch
  // even if it returns to the same id.
  if (!camera_.current()) last_cut_cam_.reset();
}

void Director::cut(const camera::Shot& shot, Time now) {
  emit(action::Cut{kCutHoldMs, shot.cam, shot.framing}, now);
}

void Director::tick(Time now) {
  // The mood is settled first because stingers queued later in this tick take their length from
  // it.
  if (const types::Mood mood = energy_.update(now).mood; mood != mood_) {
    mood_ = mood;
    mood_changed_ = true;
  }
  for (const picker::Moment& moment : picker_.tick(now)) realize(moment, now);
  for (lineup::Shown& card : lineup_.tick(now)) emit(action::Card{std::move(card.text), std::move(card.user)}, now);
  if (now >= library_.last_remix() + kRemixEvery) {
    library_.set_last_remix(now);
    library_.remix(now);
  }
  if (story_ && now >= story_until_) {
    // Asked for while the story flag is still set, so the closing stinger gets the story length of
    // 300 ms.
    transition(TransitionReason::RoundEnd, now);
    story_ = false;
  }
  // Hold and blackout do not move the deadline, so an overdue random stinger is tried on the first
  // tick after they end.
  if (now >= next_auto_ && !picker_.hold() && !blackout_) transition(TransitionReason::Random, now);
}

void Director::emit(Action action, Time now) {
  // The bookkeeping below looks at what the gate returned, so a dropped action changes no state.
  // The action is queued last, which puts any stinger ahead of the cut or world change it belongs
  // to.
  std::optional<Action> passed = gate_.pass(std::move(action), now);
  if (!passed) return;
  if (std::holds_alternative<action::World>(*passed)) {
    blackout_ = false;
    transition(TransitionReason::WorldChange, now);
  } else if (const auto* cue = std::get_if<action::Cue>(&*passed)) {
    blackout_ = cue->look == types::CueLook::Blackout;
  } else if (const auto* cut = std::get_if<action::Cut>(&*passed)) {
    // After a switch, cuts on the same camera raise the streak to 1, 2 and 3 without a stinger;
    // the next reaches 4, asks for one and starts again from 0.
    if (last_cut_cam_ == cut->cam) {
      // Staying on one camera needs a stinger only every fourth cut.
      if (++cut_streak_ > kSameCamCutsWithoutTransition) {
        cut_streak_ = 0;
        transition(TransitionReason::CameraSwitch, now);
      }
    } else {
      cut_streak_ = 0;
      transition(TransitionReason::CameraSwitch, now);
    }
    last_cut_cam_ = cut->cam;
  } else if (std::holds_alternative<action::StopAll>(*passed)) {
    // A stop counts as a blackout: random stingers pause until a world change or a cue other than
    // a blackout passes.
    blackout_ = true;
  }
  actions_.push_back(std::move(*passed));
}

void Director::transition(TransitionReason reason, Time now) {
  if (quiet(now)) return;
  if (reason == TransitionReason::WorldChange && last_transition_ && last_transition_->at == now &&
      last_transition_->reason == TransitionReason::CameraSwitch) {
    // One stinger per instant, and a world change outranks a camera switch.
    last_transition_->reason = TransitionReason::WorldChange;
    // Searched from the back to find the newest stinger. If it has already been taken from the
    // queue, only the stored reason changes.
    const auto queued = std::ranges::find_if(actions_.rbegin(), actions_.rend(), [](const Action& a) {
      return std::holds_alternative<action::Transition>(a);
    });
    if (queued != actions_.rend()) std::get<action::Transition>(*queued).reason = TransitionReason::WorldChange;
    return;
  }
  // A request that is not due is dropped, not postponed. After a camera switch at 10 s, a world
  // change at 11 s still gets its stinger, but another at 12 s does not, because the spacing now
  // runs to 15 s.
  const bool due = !last_transition_ ||
                   (reason == TransitionReason::WorldChange &&
                    last_transition_->reason == TransitionReason::CameraSwitch) ||
                   now >= last_transition_->at + kTransitionSpacing;
  if (!due) return;
  last_transition_ = LastTransition{now, reason};
  // Counted anew from every stinger, whatever its reason, so a random one comes only after a
  // stretch without any.
  next_auto_ = now + kAutoBase + next_random() % kAutoSpread;
  actions_.emplace_back(std::in_place_type<action::Transition>, transition_ms(story_, mood_), reason);
}

// The state must never be 0, since the shifts and xors would keep it there; from any other value
// they cannot reach it. Each call moves the sequence on, so an extra call changes all later
// intervals.
std::uint64_t Director::next_random() {
  // xorshift64 with the director's fixed seed: the same show gives the same stingers.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 7;
  rng_ ^= rng_ << 17;
  return rng_;
}

}  // namespace showdirector::director
