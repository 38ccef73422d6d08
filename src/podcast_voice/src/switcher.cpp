/*
 * Decides who is on camera from each tick's levels. A feed first updates every voice's noise
 * floor, talk state and smoothed level, then gathers the talkers, lets choose pick the next
 * speaker, and reports a program if it changed. All timing hangs on the `now` values passed in, so
 * one switcher must be fed in time order. The free functions at the end build the people that go
 * in and turn the program into a shot.
 */
#include "podcast_voice/switcher.hpp"

#include <algorithm>

namespace podcast_voice {
namespace {

// Caps the time one late tick counts for in the floor rise and the smoothing.
constexpr std::uint64_t kMaxStep = 200;
constexpr float kFloorRisePerSecond = 0.01f;
constexpr float kSmoothingMs = 300;
constexpr float kStartAbove = 0.15f, kStayAbove = 0.07f, kLoudEnough = 0.3f;
constexpr std::uint64_t kSpellGap = 300;     // a pause this short continues the talk spell
constexpr std::uint64_t kTalkFor = 400;      // talking this long makes a talker
constexpr std::uint64_t kHold = 2000;        // a shot is held at least this long
constexpr std::uint64_t kQuietFor = 3000;    // silence before the group shot returns
constexpr std::uint64_t kChallengeFor = 1000;
constexpr float kLead = 0.1f;

// Gives 0 when `then` lies ahead, where the unsigned subtraction would wrap to a huge time.
std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool switched_off(const People& people, const std::string& name) {
  const auto found = people.find(name);
  return found != people.end() && !found->second.on;  // missing from the people counts as on
}

}  // namespace

std::vector<Switcher::Talker> Switcher::talkers(std::uint64_t now, const People& people) const {
  std::vector<Talker> out;
  for (const auto& [name, voice] : voices_) {
    // The spell is measured up to the last talking tick, not to now, so the allowed pause adds
    // nothing to its length: talk from 1000 to 1350 stays at 350 and never qualifies by waiting.
    if (!voice.since || since(now, voice.last) > kSpellGap || voice.last - *voice.since < kTalkFor) continue;
    if (switched_off(people, name)) continue;
    out.push_back({name, voice.level});
  }
  return out;
}

namespace {

// The loudest of the talkers (the last in name order among equals), leaving out `except`.
const auto* loudest(const auto& talkers, const std::optional<std::string>& except = std::nullopt) {
  // Points into the caller's list, so the result is valid only as long as that list is unchanged.
  const typename std::remove_cvref_t<decltype(talkers)>::value_type* best = nullptr;
  for (const auto& t : talkers)
    if (t.name != except && (!best || t.level >= best->level)) best = &t;
  return best;
}

}  // namespace

// Proposes a speaker, or none for the group shot; feed stores the answer and the switch time. The
// tests run from the most urgent case to the least, and later ones rely on the earlier: past the
// first there is a speaker who is not switched off.
std::optional<std::string> Switcher::choose(std::uint64_t now, const std::vector<Talker>& talkers,
                                            const People& people) {
  const auto* top = loudest(talkers);
  const std::optional<std::string> top_name = top ? std::optional(top->name) : std::nullopt;
  if (!speaker_ || switched_off(people, *speaker_)) return top_name;  // cut at once

  const std::uint64_t held = since(now, switched_at_);
  if (talkers.empty()) return held >= kHold && since(now, last_talk_) >= kQuietFor ? std::nullopt : speaker_;
  const auto current = std::ranges::find(talkers, *speaker_, &Talker::name);
  // A speaker who stopped talking is replaced after the hold alone, with no challenger wait.
  if (current == talkers.end()) return held >= kHold ? top_name : speaker_;

  const auto* challenger = loudest(talkers, speaker_);
  // The lead must be more than 0.1 and must last: one tick without it clears the challenger, and
  // the wait starts over.
  if (!challenger || challenger->level <= current->level + kLead) {
    challenger_.reset();
    return speaker_;
  }
  if (challenger_ != challenger->name) {
    challenger_ = challenger->name;
    challenger_since_ = now;
    return speaker_;
  }
  if (held >= kHold && since(now, challenger_since_) >= kChallengeFor) return challenger->name;
  return speaker_;
}

std::optional<Program> Switcher::feed(std::uint64_t now, const Levels& levels, const People& people) {
  // The first tick has no step, so floors do not rise and smoothed levels stay at 0.
  const std::uint64_t dt = last_ms_ ? std::min(since(now, *last_ms_), kMaxStep) : 0;
  last_ms_ = now;
  const float rise = static_cast<float>(dt) * kFloorRisePerSecond / 1000;
  const float alpha = std::min(static_cast<float>(dt) / kSmoothingMs, 1.0f);

  // A name absent from this tick's levels loses its history and starts with a new floor if it
  // returns.
  std::erase_if(voices_, [&](const auto& entry) {
    return std::ranges::find(levels, entry.first, &Levels::value_type::first) == levels.end();
  });
  for (const auto& [name, raw] : levels) {
    Voice& voice = voices_[name];
    const float x = std::clamp(raw, 0.0f, 1.0f);
    // A new voice's floor starts at its own level but at most 0.3. A first level of 0.5 is thus
    // 0.2 above the floor and talks at once.
    const float f = voice.floor.value_or(std::min(x, kLoudEnough));
    // The floor drops with the level immediately but climbs only 0.01 per second, 0.0005 in a 50
    // ms tick, so speech hardly lifts it.
    const float floor = x < f ? x : std::min(f + rise, x);
    voice.floor = floor;
    const float d = x - floor;
    voice.talking = voice.talking ? d >= kStayAbove : d >= kStartAbove && x >= kLoudEnough;
    voice.level += (x - voice.level) * alpha;
    if (voice.talking) {
      // Must compare with the old `last` before the next line overwrites it, or no pause would
      // ever start a new spell.
      if (!voice.since || since(now, voice.last) > kSpellGap) voice.since = now;
      voice.last = now;
    }
  }

  const std::vector<Talker> found = talkers(now, people);
  if (!found.empty()) last_talk_ = now;
  const std::optional<std::string> next = choose(now, found, people);
  if (next != speaker_) {
    speaker_ = next;
    switched_at_ = now;
    challenger_.reset();
  }

  Program program{speaker_, std::nullopt};
  if (speaker_) {
    const auto person = people.find(*speaker_);
    const auto host = people.find("host");
    if (person != people.end() && person->second.cam)
      program.cam = person->second.cam;
    else if (host != people.end())
      program.cam = host->second.cam;
  }
  // The first comparison is with an empty program, so an initial group shot is not reported.
  if (program == shown_) return std::nullopt;
  shown_ = program;
  return program;
}

People people_of(bool host_live, const std::vector<Seat>& seats) {
  People people{{"host", Person{std::nullopt, host_live}}};
  for (const Seat& seat : seats) {
    Person guest{std::nullopt, seat.live};
    // Lane 0 is "phone" and lane 1 is "phone2"; there is no "phone1".
    if (seat.video) guest.cam = seat.lane == 0 ? std::string("phone") : "phone" + std::to_string(seat.lane + 1);
    people["guest:" + std::to_string(seat.lane)] = std::move(guest);
  }
  return people;
}

scenes::Shot shot(const Program& program, const People& people) {
  std::vector<std::string> cams{""};  // the host's own camera
  for (const auto& [name, person] : people)
    if (person.on && person.cam && std::ranges::find(cams, *person.cam) == cams.end()) cams.push_back(*person.cam);
  if (!program.speaker) return scenes::Grid{std::move(cams)};
  const std::string main = program.cam.value_or("");
  // The main camera must not appear again among the small ones.
  std::erase(cams, main);
  return scenes::Speaker{main, std::move(cams)};
}

}  // namespace podcast_voice
