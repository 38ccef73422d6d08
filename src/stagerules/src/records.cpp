/*
 * Turns stored JSON into usable rules and back. `parse_rules` reads each element and passes it to
 * `Rule::checked`, which validates and clamps a copy, leaving the trigger to `check_when`. The
 * engine relies on the results, such as lower-cased chat words.
 */
#include "stagerules/records.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "json/read.hpp"
#include "json/write_record.hpp"

namespace stagerules {
namespace {

constexpr std::size_t kMaxIdBytes = 64;
constexpr std::size_t kMaxWordScalars = 40;
constexpr std::uint32_t kMaxSceneMs = 3000;
constexpr std::uint32_t kMaxHoldMs = 10'000;
constexpr std::uint64_t kMaxCooldownMs = 600'000;
constexpr std::uint64_t kMinWindowMs = 1000;
constexpr std::uint64_t kMaxWindowMs = 60'000;
constexpr std::uint32_t kMaxEveryBars = 64;

// The chat word trimmed of Unicode white space and lower-cased; none when
// nothing or more than 40 characters are left.
std::optional<std::string> clean_word(std::string_view word) {
  // Lower-cased before counting, since that can change the length. Inner white space stays, and
  // makes the engine search for the whole phrase: "  Good Game " becomes "good game".
  std::string cleaned = base::lowercase_unicode(base::trim_unicode(word));
  if (cleaned.empty() || base::scalar_count(cleaned) > kMaxWordScalars) return std::nullopt;
  return cleaned;
}

// Checks and clamps the trigger in place; false when it makes the rule unusable.
bool check_when(When& when) {
  if (auto* likes = std::get_if<when::LikeBurst>(&when)) {
    // A window of 200 becomes 1000 and one of 90000 becomes 60000.
    likes->window_ms = std::clamp(likes->window_ms, kMinWindowMs, kMaxWindowMs);
    return likes->likes != 0;
  }
  if (auto* chat = std::get_if<when::ChatWord>(&when)) {
    auto word = clean_word(chat->word);
    if (!word) return false;
    chat->word = std::move(*word);
    return true;
  }
  if (const auto* stage = std::get_if<when::Stage>(&when)) return id_ok(stage->id);
  if (const auto* section = std::get_if<when::Section>(&when)) return id_ok(section->name);
  if (const auto* key = std::get_if<when::DeckKey>(&when)) return id_ok(key->key);
  if (auto* beat = std::get_if<when::Beat>(&when)) beat->every_bars = std::clamp(beat->every_bars, 1u, kMaxEveryBars);
  return true;
}

}  // namespace

bool id_ok(std::string_view text) {
  const auto allowed = [](char c) {
    // Explicit ASCII ranges do not depend on the locale, and they reject every byte of a
    // multi-byte UTF-8 character.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  };
  return !text.empty() && text.size() <= kMaxIdBytes && std::ranges::all_of(text, allowed);
}

std::optional<Rule> Rule::checked() const {
  if (!id_ok(id) || (!stage && !power && !scene)) return std::nullopt;
  // Changes go to a copy, so a rule rejected halfway leaves the original untouched.
  Rule rule = *this;
  if (rule.scene) {
    if (!id_ok(rule.scene->id)) return std::nullopt;
    rule.scene->ms = std::min(rule.scene->ms, kMaxSceneMs);
  }
  if (rule.stage) {
    if (!id_ok(rule.stage->cue)) return std::nullopt;
    // An absent hold stays absent; 15000 becomes 10000.
    if (rule.stage->hold_ms) rule.stage->hold_ms = std::min(*rule.stage->hold_ms, kMaxHoldMs);
  }
  if (rule.power && !id_ok(rule.power->id)) return std::nullopt;
  rule.cooldown_ms = std::min(rule.cooldown_ms, kMaxCooldownMs);
  if (!check_when(rule.when)) return std::nullopt;
  return rule;
}

std::vector<Rule> parse_rules(std::span<const json::Value> elements) {
  std::vector<Rule> rules;
  for (const json::Value& element : elements) {
    // The limit counts usable rules, not elements: 70 elements with 10 bad ones give 60 rules.
    // Repeated ids are kept, and such rules share one cooldown in the engine, which stores firing
    // times by id.
    if (rules.size() == kMaxRules) break;
    auto read = json::read<Rule>(element);
    if (!read) continue;
    if (auto usable = read->checked()) rules.push_back(std::move(*usable));
  }
  return rules;
}

json::Value rules_value(std::span<const Rule> rules) {
  json::Array list;
  list.reserve(rules.size());
  // Order is kept because the engine gives earlier rules priority.
  for (const Rule& rule : rules) list.push_back(json::to_value(rule));
  return json::Value(std::move(list));
}

bool hands_wanted(std::span<const Rule> rules) {
  return std::ranges::any_of(rules, [](const Rule& rule) {
    // A rule that is off does not count, and an empty list gives false.
    return rule.on && std::holds_alternative<when::Hands>(rule.when);
  });
}

}  // namespace stagerules
