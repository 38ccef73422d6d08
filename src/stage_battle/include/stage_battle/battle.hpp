#pragma once
// One live battle as the front end reports it. The record is the overlay's
// (stage_overlay/battle.hpp), which also writes it: the renderer and the
// camera overlay read the studio's text. The report is read by stricter
// rules than the overlay reads the studio's text: its keys are required, a
// repeated key is refused, unknown keys are skipped (nothing the front end
// adds reaches the renderer) and the array form is taken too. `Reported<R>`
// is record `R` read by those rules; it is read only, and passed on as `R`.
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "json/read.hpp"
#include "json/record.hpp"
#include "stage_overlay/battle.hpp"

namespace stage_battle {

using stage_overlay::model::BattleState;
using stage_overlay::model::Gift;
using stage_overlay::model::Host;
using stage_overlay::model::Side;
using stage_overlay::model::Supporter;
using stage_overlay::model::Team;

// Limits on an accepted battle; the reader does not check them.
inline constexpr std::size_t kMaxTeams = 4;
inline constexpr std::size_t kMaxFans = 10;

template <typename Record>
struct Reported : Record {};

namespace detail {

// Reads a list or an optional of records by the report's rules into the
// record's own member.
struct AsReported {
  template <typename S, typename R>
  bool read(S& source, std::vector<R>& out) const {
    std::vector<Reported<R>> items;
    if (!json::read_next(source, items)) return false;
    out.assign(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return true;
  }
  template <typename S, typename R>
  bool read(S& source, std::optional<R>& out) const {
    std::optional<Reported<R>> item;
    if (!json::read_next(source, item)) return false;
    out = std::move(item);
    return true;
  }
};

// A key of the report's reading of `Record`, read into the record's member.
template <typename Record, typename M>
constexpr auto key(std::string_view name, M Record::*member) {
  return json::field<Reported<Record>, M>(name, member);
}
// The same for a member holding records, which are read by the report's rules too.
template <typename Record, typename M>
constexpr auto records(std::string_view name, M Record::*member) {
  return json::field<Reported<Record>, M, AsReported>(name, member, AsReported{});
}

}  // namespace detail
}  // namespace stage_battle

template <>
inline constexpr auto json::shape<stage_battle::Reported<stage_battle::Supporter>> = [] {
  using stage_battle::Supporter;
  namespace d = stage_battle::detail;
  return json::record("Fan", d::key("id", &Supporter::id).required(), d::key("name", &Supporter::name).required(),
                      d::key("avatar", &Supporter::avatar).required(), d::key("score", &Supporter::score).required(),
                      d::key("handle", &Supporter::handle))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<stage_battle::Reported<stage_battle::Host>> = [] {
  using stage_battle::Host;
  namespace d = stage_battle::detail;
  return json::record("Host", d::key("id", &Host::id).required(), d::key("name", &Host::name).required(),
                      d::key("avatar", &Host::avatar).required(), d::key("handle", &Host::handle))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<stage_battle::Reported<stage_battle::Team>> = [] {
  using stage_battle::Team;
  namespace d = stage_battle::detail;
  return json::record("Team", d::key("side", &Team::side).required(), d::key("hostId", &Team::host_id).required(),
                      d::key("name", &Team::name).required(), d::key("avatar", &Team::avatar).required(),
                      d::key("score", &Team::score).required(), d::records("top", &Team::top).required(),
                      d::key("handle", &Team::handle), d::records("hosts", &Team::hosts))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<stage_battle::Reported<stage_battle::Gift>> = [] {
  using stage_battle::Gift;
  namespace d = stage_battle::detail;
  return json::record("Gift", d::key("user", &Gift::user).required(), d::key("giftName", &Gift::gift_name).required(),
                      d::key("icon", &Gift::icon).required(), d::key("diamonds", &Gift::diamonds).required(),
                      d::key("side", &Gift::side).required(), d::key("atMs", &Gift::at_ms),
                      d::key("avatar", &Gift::avatar), d::key("handle", &Gift::handle),
                      d::key("giftId", &Gift::gift_id), d::key("bigFrom", &Gift::big_from),
                      d::key("clip", &Gift::clip))
      .ignore_unknown();
}();

template <>
inline constexpr auto json::shape<stage_battle::Reported<stage_battle::BattleState>> = [] {
  using stage_battle::BattleState;
  namespace d = stage_battle::detail;
  return json::record("BattleState", d::key("active", &BattleState::active).required(),
                      d::key("battleId", &BattleState::battle_id).required(),
                      d::key("endsAtMs", &BattleState::ends_at_ms).required(),
                      d::records("teams", &BattleState::teams).required(),
                      d::records("lastGift", &BattleState::last_gift))
      .ignore_unknown();
}();
