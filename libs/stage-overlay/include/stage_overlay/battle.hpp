#pragma once
// The battle record (teams, scores, supporters, the last gift) and the
// now-playing track. The studio writes the battle the front end reports and
// the renderer and the camera overlay draw it from that text, so its keys
// and their written order are fixed. Read here, every key may be absent and
// takes the member's default, and unknown keys are kept in `extra` (the gift
// show's "recentGifts" and the score motion's time stamps live there); the
// studio takes the front end's report by stricter rules (src/stage_battle).
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/error.hpp"
#include "json/record.hpp"
#include "json/value.hpp"
#include "stage_overlay/documents.hpp"

namespace stage_overlay::model {

enum class Side : std::uint8_t { Left, Right };

struct Host {
  std::string id;
  std::string name;
  std::string avatar;
  std::string handle;
  Map extra;
  friend bool operator==(const Host&, const Host&) = default;
};

struct Supporter {
  std::string id;
  std::string name;
  std::string avatar;
  double score = 0;
  std::string handle;
  Map extra;
  friend bool operator==(const Supporter&, const Supporter&) = default;
};

struct Team {
  Side side = Side::Left;
  std::string host_id;
  std::string name;
  std::string avatar;
  double score = 0;
  std::vector<Supporter> top;
  std::string handle;
  std::vector<Host> hosts;  // co-hosts of a team of several hosts
  Map extra;                // "scoreFrom", "scoreAtMs"

  // The co-hosts worth showing, in order: those with a name that is not blank,
  // or a handle that is not blank once its leading at signs are gone. Empty
  // unless at least two qualify.
  std::vector<const Host*> team_hosts() const;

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
  std::uint64_t gift_id = 0;       // 0: none given
  std::optional<double> big_from;  // the big-gift threshold that applied; none means the usual one
  bool clip = false;               // a gift-power clip presents this gift: no icon drawn
  Map extra;
  friend bool operator==(const Gift&, const Gift&) = default;
};

struct BattleState {
  bool active = false;
  std::string battle_id;
  double ends_at_ms = 0;  // milliseconds since the Unix epoch
  std::vector<Team> teams;
  std::optional<Gift> last_gift;
  Map extra;  // "sinceMs", "recentGifts"

  // The preview battle shown by the theme preview, for the time `now_ms`.
  static BattleState sample(std::uint64_t now_ms);

  // The non-empty picture addresses the drawing needs, in a fixed order
  // (per team: avatar, co-host avatars, supporter avatars; then the last
  // gift's avatar and icon), with directly repeated entries dropped.
  std::vector<std::string_view> picture_links() const;

  friend bool operator==(const BattleState&, const BattleState&) = default;
};

struct NowPlaying {
  std::string title;
  std::string artist;
  friend bool operator==(const NowPlaying&, const NowPlaying&) = default;
};

// "A", "A & B", "A, B & C".
std::string join_names(std::span<const std::string> names);

// Reads a battle state from a value tree; every key may be absent.
std::expected<BattleState, json::Error> read_battle(const json::Value& value);
// Compact JSON text; keys written only under their condition are left out
// otherwise. Equal battle states give equal text.
std::string battle_text(const BattleState& battle);

// {"title", "artist"}, or null when no track is playing.
json::Value now_playing_value(const std::optional<NowPlaying>& track);
std::string now_playing_text(const std::optional<NowPlaying>& track);

namespace detail {
inline constexpr auto empty_text = [](const std::string& s) { return s.empty(); };
inline constexpr auto empty_list = [](const auto& list) { return list.empty(); };
inline constexpr auto is_false = [](bool b) { return !b; };
inline constexpr auto is_zero = [](std::uint64_t n) { return n == 0; };
}  // namespace detail

}  // namespace stage_overlay::model

template <>
inline constexpr auto json::shape<stage_overlay::model::Side> =
    json::enumeration<stage_overlay::model::Side>("left", "right");

template <>
inline constexpr auto json::shape<stage_overlay::model::Host> = [] {
  using stage_overlay::model::Host;
  namespace d = stage_overlay::model::detail;
  return json::record("Host", json::field("id", &Host::id), json::field("name", &Host::name),
                      json::field("avatar", &Host::avatar),
                      json::field("handle", &Host::handle).omit_when(d::empty_text))
      .collect_unknown(&Host::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Supporter> = [] {
  using stage_overlay::model::Supporter;
  namespace d = stage_overlay::model::detail;
  return json::record("Supporter", json::field("id", &Supporter::id), json::field("name", &Supporter::name),
                      json::field("avatar", &Supporter::avatar), json::field("score", &Supporter::score),
                      json::field("handle", &Supporter::handle).omit_when(d::empty_text))
      .collect_unknown(&Supporter::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Team> = [] {
  using stage_overlay::model::Team;
  namespace d = stage_overlay::model::detail;
  return json::record("Team", json::field("side", &Team::side), json::field("hostId", &Team::host_id),
                      json::field("name", &Team::name), json::field("avatar", &Team::avatar),
                      json::field("score", &Team::score), json::field("top", &Team::top),
                      json::field("handle", &Team::handle).omit_when(d::empty_text),
                      json::field("hosts", &Team::hosts).omit_when(d::empty_list))
      .collect_unknown(&Team::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::Gift> = [] {
  using stage_overlay::model::Gift;
  namespace d = stage_overlay::model::detail;
  return json::record("Gift", json::field("user", &Gift::user), json::field("giftName", &Gift::gift_name),
                      json::field("icon", &Gift::icon), json::field("diamonds", &Gift::diamonds),
                      json::field("side", &Gift::side), json::field("atMs", &Gift::at_ms),
                      json::field("avatar", &Gift::avatar).omit_when(d::empty_text),
                      json::field("handle", &Gift::handle).omit_when(d::empty_text),
                      json::field("giftId", &Gift::gift_id).omit_when(d::is_zero),
                      json::field("bigFrom", &Gift::big_from), json::field("clip", &Gift::clip).omit_when(d::is_false))
      .collect_unknown(&Gift::extra)
      .objects_only();
}();

template <>
inline constexpr auto json::shape<stage_overlay::model::BattleState> = [] {
  using stage_overlay::model::BattleState;
  return json::record("BattleState", json::field("active", &BattleState::active),
                      json::field("battleId", &BattleState::battle_id),
                      json::field("endsAtMs", &BattleState::ends_at_ms), json::field("teams", &BattleState::teams),
                      json::field("lastGift", &BattleState::last_gift).null_when_none())
      .collect_unknown(&BattleState::extra)
      .objects_only();
}();

// The track: both keys required, others ignored (the now-playing record keeps
// no unknown keys).
template <>
inline constexpr auto json::shape<stage_overlay::model::NowPlaying> = [] {
  using stage_overlay::model::NowPlaying;
  return json::record("NowPlaying", json::field("title", &NowPlaying::title).required(),
                      json::field("artist", &NowPlaying::artist).required())
      .ignore_unknown();
}();
