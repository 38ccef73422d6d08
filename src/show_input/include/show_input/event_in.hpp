#pragma once
// A live event as the front end forwards it: one JSON object tagged by
// "kind", read strictly (integers only, no null, a key given twice refused,
// keys a kind does not list ignored), and its conversion into the director's
// event.
#include <cstdint>
#include <string>
#include <variant>

#include "json/record.hpp"
#include "showdirector/types.hpp"

namespace show_input {

namespace in {
struct Gift {
  std::string user;
  std::string name;
  std::uint32_t coins = 0;  // of all the gifts of the event
  std::uint32_t count = 0;
  std::uint64_t id = 0;
};
struct Like {
  std::string user;
  std::uint32_t count = 0;
};
struct Share {
  std::string user;
};
struct Join {
  std::string user;
};
struct Chat {
  std::string user;
  std::string text;
  bool first_time = false;
};
struct BattleStart {};
struct BattleScore {
  std::uint32_t left = 0;
  std::uint32_t right = 0;
};
struct BattleEnd {};
}  // namespace in

using ShowEventIn =
    std::variant<in::Gift, in::Like, in::Share, in::Join, in::Chat, in::BattleStart, in::BattleScore, in::BattleEnd>;

// The coins of one gift: the event's coins over its count, a count of 0 read as 1.
std::uint32_t unit_coins(const in::Gift& gift);

// The director's event: names cut to 64 characters and comments to 300
// (Unicode scalar values), a gift's count of 0 read as 1 and its coins made
// those of one gift. Never fails.
showdirector::types::Event event_from(const ShowEventIn& event);

}  // namespace show_input

template <>
inline constexpr auto json::shape<show_input::in::Gift> =
    json::record("Gift", json::field("user", &show_input::in::Gift::user),
                 json::field("name", &show_input::in::Gift::name),
                 json::field("coins", &show_input::in::Gift::coins).required(),
                 json::field("count", &show_input::in::Gift::count).required(),
                 json::field("id", &show_input::in::Gift::id))
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<show_input::in::Like> =
    json::record("Like", json::field("user", &show_input::in::Like::user),
                 json::field("count", &show_input::in::Like::count).required())
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<show_input::in::Share> =
    json::record("Share", json::field("user", &show_input::in::Share::user)).ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<show_input::in::Join> =
    json::record("Join", json::field("user", &show_input::in::Join::user)).ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<show_input::in::Chat> =
    json::record("Chat", json::field("user", &show_input::in::Chat::user),
                 json::field("text", &show_input::in::Chat::text),
                 json::field("first_time", &show_input::in::Chat::first_time))
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<show_input::in::BattleStart> =
    json::record<show_input::in::BattleStart>("BattleStart").ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<show_input::in::BattleScore> =
    json::record("BattleScore", json::field("left", &show_input::in::BattleScore::left).required(),
                 json::field("right", &show_input::in::BattleScore::right).required())
        .ignore_unknown()
        .objects_only();
template <>
inline constexpr auto json::shape<show_input::in::BattleEnd> =
    json::record<show_input::in::BattleEnd>("BattleEnd").ignore_unknown().objects_only();
template <>
inline constexpr auto json::shape<show_input::ShowEventIn> =
    json::internally_tagged<show_input::ShowEventIn>("ShowEventIn", "kind", "gift", "like", "share", "join", "chat",
                                                      "battle_start", "battle_score", "battle_end");
