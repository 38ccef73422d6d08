#pragma once
// A stage rule: when something happens on the live stream or in the music
// (its trigger, `When`), fire a Stage cue, a gift power and/or switch the live
// scene. The JSON form is the one stored under "stageRules" in the stage
// document and exchanged with the pages; `Rule::checked` decides whether a
// read rule is usable and clamps its numbers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/record.hpp"
#include "json/value.hpp"
#include "player/transition/kind.hpp"

namespace stagerules {

// The musical point at which a cue starts.
enum class Quantize : std::uint8_t { Now, Beat, Bar };

// The kinds of happening that carry nothing of their own, as triggers and as
// events alike.
namespace kinds {
struct Follow {
  friend bool operator==(Follow, Follow) = default;
};
struct Share {
  friend bool operator==(Share, Share) = default;
};
struct BattleWin {
  friend bool operator==(BattleWin, BattleWin) = default;
};
struct BattleLose {
  friend bool operator==(BattleLose, BattleLose) = default;
};
struct TrackChange {
  friend bool operator==(TrackChange, TrackChange) = default;
};
struct Hands {
  friend bool operator==(Hands, Hands) = default;
};
}  // namespace kinds

// The triggers, in their fixed order.
namespace when {
struct Gift {
  std::optional<std::uint64_t> gift_id;  // none: any gift
  std::uint32_t min_count = 0;
  std::uint64_t min_coins = 0;
  friend bool operator==(const Gift&, const Gift&) = default;
};
using Follow = kinds::Follow;
using Share = kinds::Share;
// "likes" likes within "windowMs".
struct LikeBurst {
  std::uint32_t likes = 100;
  std::uint64_t window_ms = 10'000;
  friend bool operator==(const LikeBurst&, const LikeBurst&) = default;
};
struct ChatWord {
  std::string word;
  friend bool operator==(const ChatWord&, const ChatWord&) = default;
};
using BattleWin = kinds::BattleWin;
using BattleLose = kinds::BattleLose;
struct Stage {
  std::string id;
  friend bool operator==(const Stage&, const Stage&) = default;
};
struct Section {
  std::string name;
  friend bool operator==(const Section&, const Section&) = default;
};
using TrackChange = kinds::TrackChange;
struct DeckKey {
  std::string key;
  friend bool operator==(const DeckKey&, const DeckKey&) = default;
};
struct Beat {
  std::uint32_t every_bars = 4;
  friend bool operator==(const Beat&, const Beat&) = default;
};
// The tempo rose above `n` beats per minute.
struct BpmOver {
  std::uint32_t n = 0;
  friend bool operator==(const BpmOver&, const BpmOver&) = default;
};
using Hands = kinds::Hands;
}  // namespace when

using When = std::variant<when::Gift, when::Follow, when::Share, when::LikeBurst, when::ChatWord, when::BattleWin,
                          when::BattleLose, when::Stage, when::Section, when::TrackChange, when::DeckKey, when::Beat,
                          when::BpmOver, when::Hands>;

struct StageCue {
  std::string cue;
  Quantize at = Quantize::Beat;
  std::optional<std::uint32_t> hold_ms;
  friend bool operator==(const StageCue&, const StageCue&) = default;
};

struct PowerAction {
  std::string id;
  friend bool operator==(const PowerAction&, const PowerAction&) = default;
};

struct SceneAction {
  std::string id;  // the scene; its live source is "scene:" + id
  player::transition::Kind transition = player::transition::Kind::Cut;
  std::uint32_t ms = 500;
  friend bool operator==(const SceneAction&, const SceneAction&) = default;
};

inline constexpr std::size_t kMaxRules = 64;
inline constexpr std::uint64_t kDefaultCooldownMs = 3000;

struct Rule {
  std::string id;
  bool on = true;
  When when;
  std::optional<StageCue> stage;
  std::optional<PowerAction> power;
  std::optional<SceneAction> scene;
  std::uint64_t cooldown_ms = kDefaultCooldownMs;

  // The rule made usable, or none when it cannot be: identifiers that fail
  // `id_ok`, no action, a likes trigger of 0 likes, a chat word that is empty
  // or longer than 40 characters once trimmed and lower-cased. Numbers out of
  // range are clamped. Says nothing about why.
  std::optional<Rule> checked() const;

  friend bool operator==(const Rule&, const Rule&) = default;
};

// 1 to 64 bytes, each an ASCII letter or digit, "-" or "_".
bool id_ok(std::string_view text);

// The usable rules among the elements of a stored list, in order, at most 64;
// elements that do not read or are not usable are skipped without a word.
std::vector<Rule> parse_rules(std::span<const json::Value> elements);

// A rule list as a JSON value (an array) and as compact text.
json::Value rules_value(std::span<const Rule> rules);

// True when at least one rule is on and fires on the "hands" gesture.
bool hands_wanted(std::span<const Rule> rules);

}  // namespace stagerules

template <>
inline constexpr auto json::shape<stagerules::Quantize> =
    json::enumeration<stagerules::Quantize>("now", "beat", "bar");

namespace stagerules::detail {
inline constexpr auto is_zero = [](const auto& n) { return n == 0; };
}  // namespace stagerules::detail

template <>
inline constexpr auto json::shape<stagerules::when::Gift> =
    json::record("variant When::Gift", json::field("giftId", &stagerules::when::Gift::gift_id),
                 json::field("minCount", &stagerules::when::Gift::min_count).omit_when(stagerules::detail::is_zero),
                 json::field("minCoins", &stagerules::when::Gift::min_coins).omit_when(stagerules::detail::is_zero))
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::kinds::Follow> =
    json::record<stagerules::kinds::Follow>("variant Follow").ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::kinds::Share> =
    json::record<stagerules::kinds::Share>("variant Share").ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::LikeBurst> =
    json::record("variant When::LikeBurst", json::field("likes", &stagerules::when::LikeBurst::likes),
                 json::field("windowMs", &stagerules::when::LikeBurst::window_ms))
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::ChatWord> =
    json::record("variant When::ChatWord", json::field("word", &stagerules::when::ChatWord::word).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::kinds::BattleWin> =
    json::record<stagerules::kinds::BattleWin>("variant BattleWin").ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::kinds::BattleLose> =
    json::record<stagerules::kinds::BattleLose>("variant BattleLose").ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::Stage> =
    json::record("variant When::Stage", json::field("id", &stagerules::when::Stage::id).required()).ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::Section> =
    json::record("variant When::Section", json::field("name", &stagerules::when::Section::name).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::kinds::TrackChange> =
    json::record<stagerules::kinds::TrackChange>("variant TrackChange").ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::DeckKey> =
    json::record("variant When::DeckKey", json::field("key", &stagerules::when::DeckKey::key).required())
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::Beat> =
    json::record("variant When::Beat", json::field("everyBars", &stagerules::when::Beat::every_bars)).ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::when::BpmOver> =
    json::record("variant When::BpmOver", json::field("n", &stagerules::when::BpmOver::n).required()).ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::kinds::Hands> =
    json::record<stagerules::kinds::Hands>("variant Hands").ignore_unknown();

template <>
inline constexpr auto json::shape<stagerules::When> =
    json::internally_tagged<stagerules::When>("When", "kind", "gift", "follow", "share", "likes", "chat_word",
                                              "battle_win", "battle_lose", "stage", "section", "track_change",
                                              "deck_key", "beat", "bpm_over", "hands")
        .content_as_tree();

template <>
inline constexpr auto json::shape<stagerules::StageCue> =
    json::record("StageCue", json::field("cue", &stagerules::StageCue::cue).required(),
                 json::field("at", &stagerules::StageCue::at), json::field("holdMs", &stagerules::StageCue::hold_ms))
        .ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::PowerAction> =
    json::record("PowerAction", json::field("id", &stagerules::PowerAction::id).required()).ignore_unknown();
template <>
inline constexpr auto json::shape<stagerules::SceneAction> =
    json::record("SceneAction", json::field("id", &stagerules::SceneAction::id).required(),
                 json::field("transition", &stagerules::SceneAction::transition),
                 json::field("ms", &stagerules::SceneAction::ms))
        .ignore_unknown();

template <>
inline constexpr auto json::shape<stagerules::Rule> =
    json::record("Rule", json::field("id", &stagerules::Rule::id).required(), json::field("on", &stagerules::Rule::on),
                 json::field("when", &stagerules::Rule::when).required(),
                 json::field("stage", &stagerules::Rule::stage), json::field("power", &stagerules::Rule::power),
                 json::field("scene", &stagerules::Rule::scene), json::field("cooldownMs", &stagerules::Rule::cooldown_ms))
        .ignore_unknown();
