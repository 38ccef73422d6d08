/*
 * Plain value types, followed by the JSON shapes that read and write them. A Trigger holds a Run,
 * and a live Run holds a LiveAction, so an item nests up to two tagged variants. The shapes are
 * built from the inside out: the alternatives first, then the variant that tags them, then the
 * record that contains it. The event payloads at the end have shapes of their own and are not part
 * of an item.
 */
#pragma once
// Trigger items: one thing that can be fired by name (play a sound or a
// video, switch the live camera source, run a live action, or only announce
// the firing), as publishers describe them and the front end exchanges them.
// The records carry no bounds; publishing checks them (triggers.hpp).
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/record.hpp"

namespace triggers {

namespace live {
// Publishing holds the id to 1 to 128 characters, not blank.
struct Cue {
  std::string id;
  friend bool operator==(const Cue&, const Cue&) = default;
};
// No source: the runner picks the live camera.
struct Follow {
  std::optional<std::string> source;
  friend bool operator==(const Follow&, const Follow&) = default;
};
// As with Follow, the source may be absent; publishing tests its length only when there is one.
struct Green {
  std::optional<std::string> source;
  friend bool operator==(const Green&, const Green&) = default;
};
// Carries no data, so any two are equal and the tag alone tells what to do.
struct BeatFx {
  friend bool operator==(const BeatFx&, const BeatFx&) = default;
};
struct Rule {
  std::string id;
  friend bool operator==(const Rule&, const Rule&) = default;
};
struct Show {
  std::string key;
  friend bool operator==(const Show&, const Show&) = default;
};
}  // namespace live

// What a live key does, tagged by "do".
using LiveAction = std::variant<live::Cue, live::Follow, live::Green, live::BeatFx, live::Rule, live::Show>;

namespace run {
struct Sound {
  std::string url;
  friend bool operator==(const Sound&, const Sound&) = default;
};
struct Video {
  std::string id;
  friend bool operator==(const Video&, const Video&) = default;
};
struct Source {
  std::string id;
  friend bool operator==(const Source&, const Source&) = default;
};
// Needs no payload: firing announces the id of the item that holds it.
struct Event {
  friend bool operator==(const Event&, const Event&) = default;
};
struct Live {
  LiveAction action;
  friend bool operator==(const Live&, const Live&) = default;
};
}  // namespace run

// What firing an item does, tagged by "kind".
using Run = std::variant<run::Sound, run::Video, run::Source, run::Event, run::Live>;

// Equality covers every field, and publishing uses it to tell whether a list changed, so even
// reordered aliases count as a change. A new field must take part in it too.
struct Trigger {
  std::string id;     // unique across the registry
  std::string label;  // caption of buttons and key faces
  // May be empty, unlike the label and the group; at most 32 characters.
  std::string icon;
  std::string group;
  // At most 8. Clashes between items are not refused: when two share an alias, lookup gives the
  // first in publisher order.
  std::vector<std::string> aliases;  // further names it fires under
  Run run;
  friend bool operator==(const Trigger&, const Trigger&) = default;
};

// The payloads of the firing events.
struct SoundAsk {
  std::string src;
  // Firing a sound item sets this to true explicitly rather than leaning on the default.
  bool fx = true;
};
// Holds the item's own id even when an alias was used to fire it.
struct FireMsg {
  std::string id;
};
// Holds the key as the caller gave it, which may be an alias or match no item. Firing "hello" by
// its alias "hey" sends "hello" in FireMsg and "hey" here.
struct FiredMsg {
  std::string id;
  bool ok = false;
};

}  // namespace triggers

template <>
inline constexpr auto json::shape<triggers::live::Cue> =
    json::record("Cue", json::field("id", &triggers::live::Cue::id).required()).ignore_unknown().objects_only();
// An absent source is written as null, whereas an item's empty alias list is left out altogether.
template <>
inline constexpr auto json::shape<triggers::live::Follow> =
    json::record("Follow", json::field("source", &triggers::live::Follow::source).null_when_none())
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<triggers::live::Green> =
    json::record("Green", json::field("source", &triggers::live::Green::source).null_when_none())
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<triggers::live::BeatFx> =
    json::record<triggers::live::BeatFx>("BeatFx").ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<triggers::live::Rule> =
    json::record("Rule", json::field("id", &triggers::live::Rule::id).required()).ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<triggers::live::Show> =
    json::record("Show", json::field("key", &triggers::live::Show::key).required()).ignore_unknown().objects_only();
// The tag names stand in the order of the variant's alternatives, "cue" for live::Cue through
// "show" for live::Show. A new alternative needs its name at the same position in this list.
template <>
inline constexpr auto json::shape<triggers::LiveAction> = json::internally_tagged<triggers::LiveAction>(
    "LiveAction", "do", "cue", "follow", "green", "beat_fx", "rule", "show");

template <>
inline constexpr auto json::shape<triggers::run::Sound> =
    json::record("Sound", json::field("url", &triggers::run::Sound::url).required()).ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<triggers::run::Video> =
    json::record("Video", json::field("id", &triggers::run::Video::id).required()).ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<triggers::run::Source> =
    json::record("Source", json::field("id", &triggers::run::Source::id).required()).ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<triggers::run::Event> =
    json::record<triggers::run::Event>("Event").ignore_unknown().objects_only();
// The action keeps an object of its own, so its "do" tag does not mix with the "kind" tag outside:
// {"kind":"live","action":{"do":"show","key":"party"}}.
template <>
inline constexpr auto json::shape<triggers::run::Live> =
    json::record("Live", json::field("action", &triggers::run::Live::action).required())
        .ignore_unknown()
        .objects_only();
// Matched by position as in LiveAction; the tag sits beside the fields, as in
// {"kind":"video","id":"job-7"}.
template <>
inline constexpr auto json::shape<triggers::Run> =
    json::internally_tagged<triggers::Run>("Run", "kind", "sound", "video", "source", "event", "live");

// An item without aliases has no "aliases" member in its JSON, which is why that field alone is
// not marked required.
template <>
inline constexpr auto json::shape<triggers::Trigger> = json::record(
    "Trigger", json::field("id", &triggers::Trigger::id).required(),
    json::field("label", &triggers::Trigger::label).required(),
    json::field("icon", &triggers::Trigger::icon).required(),
    json::field("group", &triggers::Trigger::group).required(),
    json::field("aliases", &triggers::Trigger::aliases).omit_when([](const auto& a) { return a.empty(); }),
    json::field("run", &triggers::Trigger::run).required())
    .ignore_unknown()
    .objects_only();

// Members are written in the order given here, src before fx, and the tests compare the exact
// text.
template <>
inline constexpr auto json::shape<triggers::SoundAsk> = json::record(
    "SoundAsk", json::field("src", &triggers::SoundAsk::src), json::field("fx", &triggers::SoundAsk::fx));
template <>
inline constexpr auto json::shape<triggers::FireMsg> =
    json::record("FireMsg", json::field("id", &triggers::FireMsg::id));
template <>
inline constexpr auto json::shape<triggers::FiredMsg> = json::record(
    "FiredMsg", json::field("id", &triggers::FiredMsg::id), json::field("ok", &triggers::FiredMsg::ok));
