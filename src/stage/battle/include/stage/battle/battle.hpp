#pragma once
// One live battle as the front end reports it: the teams with their hosts and
// top fans, and the last gift. Its written JSON is what the renderer and the
// studio's own overlay read, so the keys and their order are fixed. Reading
// skips unknown keys, refuses a repeated key and also takes the array form.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "stage_overlay/battle.hpp"

namespace stage::battle {

// "left" or "right"; the same keyword the overlay reads.
using Side = stage_overlay::model::Side;

struct Fan {
  std::string id;
  std::string name;
  std::string avatar;
  double score = 0;
  std::string handle;
  friend bool operator==(const Fan&, const Fan&) = default;
};

struct Host {
  std::string id;
  std::string name;
  std::string avatar;
  std::string handle;
  friend bool operator==(const Host&, const Host&) = default;
};

struct Team {
  Side side = Side::Left;
  std::string host_id;
  std::string name;
  std::string avatar;
  double score = 0;
  std::vector<Fan> top;
  std::string handle;
  std::vector<Host> hosts;
  friend bool operator==(const Team&, const Team&) = default;
};

struct Gift {
  std::string user;  // the gifter
  std::string gift_name;
  std::string icon;  // an https link, or on its way to the renderer a local file
  double diamonds = 0;
  Side side = Side::Left;  // the receiving side
  std::optional<double> at_ms;
  std::string avatar;
  std::string handle;
  std::uint64_t gift_id = 0;  // 0: none given
  std::optional<double> big_from;  // the big-gift threshold that applied
  bool clip = false;               // a gift-power clip shows this gift
  friend bool operator==(const Gift&, const Gift&) = default;
};

struct BattleState {
  bool active = false;
  std::string battle_id;
  double ends_at_ms = 0;  // milliseconds since the Unix epoch
  std::vector<Team> teams;
  std::optional<Gift> last_gift;
  friend bool operator==(const BattleState&, const BattleState&) = default;
};

// Limits on an accepted battle; the reader does not check them.
inline constexpr std::size_t kMaxTeams = 4;
inline constexpr std::size_t kMaxFans = 10;

namespace detail {
inline constexpr auto empty = [](const auto& value) { return value.empty(); };
inline constexpr auto zero = [](std::uint64_t value) { return value == 0; };
inline constexpr auto is_false = [](bool value) { return !value; };
}  // namespace detail

}  // namespace stage::battle
template <>
inline constexpr auto json::shape<stage::battle::Fan> = json::record(
    "Fan", json::field("id", &stage::battle::Fan::id).required(), json::field("name", &stage::battle::Fan::name).required(),
    json::field("avatar", &stage::battle::Fan::avatar).required(), json::field("score", &stage::battle::Fan::score).required(),
    json::field("handle", &stage::battle::Fan::handle).omit_when(stage::battle::detail::empty))
                                                    .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::battle::Host> = json::record(
    "Host", json::field("id", &stage::battle::Host::id).required(), json::field("name", &stage::battle::Host::name).required(),
    json::field("avatar", &stage::battle::Host::avatar).required(),
    json::field("handle", &stage::battle::Host::handle).omit_when(stage::battle::detail::empty))
                                                     .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::battle::Team> =
    json::record("Team", json::field("side", &stage::battle::Team::side).required(),
                 json::field("hostId", &stage::battle::Team::host_id).required(),
                 json::field("name", &stage::battle::Team::name).required(),
                 json::field("avatar", &stage::battle::Team::avatar).required(),
                 json::field("score", &stage::battle::Team::score).required(),
                 json::field("top", &stage::battle::Team::top).required(),
                 json::field("handle", &stage::battle::Team::handle).omit_when(stage::battle::detail::empty),
                 json::field("hosts", &stage::battle::Team::hosts).omit_when(stage::battle::detail::empty))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::battle::Gift> =
    json::record("Gift", json::field("user", &stage::battle::Gift::user).required(),
                 json::field("giftName", &stage::battle::Gift::gift_name).required(),
                 json::field("icon", &stage::battle::Gift::icon).required(),
                 json::field("diamonds", &stage::battle::Gift::diamonds).required(),
                 json::field("side", &stage::battle::Gift::side).required(), json::field("atMs", &stage::battle::Gift::at_ms),
                 json::field("avatar", &stage::battle::Gift::avatar).omit_when(stage::battle::detail::empty),
                 json::field("handle", &stage::battle::Gift::handle).omit_when(stage::battle::detail::empty),
                 json::field("giftId", &stage::battle::Gift::gift_id).omit_when(stage::battle::detail::zero),
                 json::field("bigFrom", &stage::battle::Gift::big_from),
                 json::field("clip", &stage::battle::Gift::clip).omit_when(stage::battle::detail::is_false))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stage::battle::BattleState> =
    json::record("BattleState", json::field("active", &stage::battle::BattleState::active).required(),
                 json::field("battleId", &stage::battle::BattleState::battle_id).required(),
                 json::field("endsAtMs", &stage::battle::BattleState::ends_at_ms).required(),
                 json::field("teams", &stage::battle::BattleState::teams).required(),
                 json::field("lastGift", &stage::battle::BattleState::last_gift).null_when_none())
        .ignore_unknown();
