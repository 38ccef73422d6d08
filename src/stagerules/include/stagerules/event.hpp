#pragma once
// A live happening matched against the stage rules (`Event`), and what a
// fired rule gives: the Stage cue it asks for (`CueRequest`) and the firing
// itself (`Fired`). Events come from the pages, the show link and the
// raised-hands detector; their JSON is "kind" and the kind's own keys.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>

#include "json/record.hpp"
#include "json/value.hpp"
#include "stagerules/records.hpp"

namespace stagerules {

namespace event {
struct Gift {
  std::uint64_t gift = 0;
  std::uint64_t coins = 0;
  std::uint32_t count = 1;
  friend bool operator==(const Gift&, const Gift&) = default;
};
using Follow = kinds::Follow;
using Share = kinds::Share;
struct Like {
  std::uint32_t count = 1;
  friend bool operator==(const Like&, const Like&) = default;
};
struct Chat {
  std::string text;
  friend bool operator==(const Chat&, const Chat&) = default;
};
using BattleWin = kinds::BattleWin;
using BattleLose = kinds::BattleLose;
// The Stage machine's key, or a deck key.
struct Stage {
  std::string id;
  friend bool operator==(const Stage&, const Stage&) = default;
};
struct Section {
  std::string name;
  friend bool operator==(const Section&, const Section&) = default;
};
using TrackChange = kinds::TrackChange;
struct Bar {
  std::uint32_t bar = 0;
  std::uint32_t bpm = 0;  // whole beats per minute
  friend bool operator==(const Bar&, const Bar&) = default;
};
using Hands = kinds::Hands;
}  // namespace event

using Event = std::variant<event::Gift, event::Follow, event::Share, event::Like, event::Chat, event::BattleWin,
                           event::BattleLose, event::Stage, event::Section, event::TrackChange, event::Bar,
                           event::Hands>;

// The event's "kind".
std::string_view kind_of(const Event& event);

// An event's JSON form ("kind" first, every key written) and back; the error
// is the reader's message.
json::Value event_json(const Event& event);
std::expected<Event, std::string> read_event(const json::Value& value);

// Long texts cut to what the rules look at: a chat text to 300 characters, a
// stage id and a section name to 64, never inside a character.
Event cut_texts(Event event);

// Why a rule fired, as its cue request says: "gift:{id}", "stage:{id}",
// "section:{name}", "bar:{n}", or the kind itself.
std::string reason_of(const Event& event);
// The reason of a firing by the live keys.
inline constexpr std::string_view kDeckReason = "deck";

// A Stage cue asked for by a fired rule, or by the front end's test cue.
struct CueRequest {
  std::string id{};
  std::string src{};  // what asked for it
  std::optional<std::uint32_t> hold_ms;
  Quantize quantize = Quantize::Beat;
  friend bool operator==(const CueRequest&, const CueRequest&) = default;
};

// One firing of a rule; every member is written, null when absent.
struct Fired {
  std::string rule;
  std::optional<CueRequest> cue;  // exactly when the rule has a Stage cue
  std::optional<std::string> power;
  std::optional<SceneAction> scene;
  friend bool operator==(const Fired&, const Fired&) = default;
};

// The firing of `rule` for the reason given (kept only in its cue request).
Fired fired_of(const Rule& rule, std::string reason);

}  // namespace stagerules

template <>
inline constexpr auto json::shape<stagerules::event::Gift> =
    json::record("variant Event::Gift", json::field("gift", &stagerules::event::Gift::gift),
                 json::field("coins", &stagerules::event::Gift::coins),
                 json::field("count", &stagerules::event::Gift::count))
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::event::Like> =
    json::record("variant Event::Like", json::field("count", &stagerules::event::Like::count)).ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::event::Chat> =
    json::record("variant Event::Chat", json::field("text", &stagerules::event::Chat::text).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::event::Stage> =
    json::record("variant Event::Stage", json::field("id", &stagerules::event::Stage::id).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::event::Section> =
    json::record("variant Event::Section", json::field("name", &stagerules::event::Section::name).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::event::Bar> =
    json::record("variant Event::Bar", json::field("bar", &stagerules::event::Bar::bar).required(),
                 json::field("bpm", &stagerules::event::Bar::bpm).required())
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stagerules::Event> =
    json::internally_tagged<stagerules::Event>("Event", "kind", "gift", "follow", "share", "like", "chat",
                                               "battle_win", "battle_lose", "stage", "section", "track_change", "bar",
                                               "hands")
        .content_as_tree();

template <>
inline constexpr auto json::shape<stagerules::CueRequest> =
    json::record("CueRequest", json::field("id", &stagerules::CueRequest::id),
                 json::field("quantize", &stagerules::CueRequest::quantize),
                 json::field("hold_ms", &stagerules::CueRequest::hold_ms).null_when_none(),
                 json::field("src", &stagerules::CueRequest::src));

template <>
inline constexpr auto json::shape<stagerules::Fired> =
    json::record("Fired", json::field("rule", &stagerules::Fired::rule),
                 json::field("cue", &stagerules::Fired::cue).null_when_none(),
                 json::field("power", &stagerules::Fired::power).null_when_none(),
                 json::field("scene", &stagerules::Fired::scene).null_when_none());
