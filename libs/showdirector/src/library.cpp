/*
 * Keeps the clip items and chooses among them by tags. pick takes the item that matches most of
 * the wanted tags and has rested long enough, and falls back on remix, which joins two used items
 * into a new one through add. Chat feeds a separate list of decaying tag weights in steer_chat,
 * and steered reads the strongest back for a caller to put among the wanted tags.
 */
#include "showdirector/library.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "base/panic.hpp"
#include "base/text.hpp"

namespace showdirector::library {
namespace {

constexpr std::size_t kTitleCharacters = 60;
constexpr std::size_t kMaxTags = 10;
// An item rests this long after a pick before pick may choose it again.
constexpr Time kReuseAfter = types::seconds(600);
constexpr double kSteeringTau = 120;  // seconds
// One mention has weight 1 and falls to 0.5 after about 83 s (120 × ln 2), so that is how long a
// single word steers.
constexpr double kSteeringFloor = 0.5;
constexpr std::string_view kRemixTag = "source:remix";

struct SteeringWord {
  std::string_view word;
  std::string_view tag;
};
// Two words may share a tag, and then add to the same weight: "ocean water" counts 2 for
// theme:ocean.
constexpr std::array<SteeringWord, 10> kSteeringWords = {{
    {"fire", "theme:fire"},
    {"ocean", "theme:ocean"},
    {"water", "theme:ocean"},
    {"space", "theme:space"},
    {"stars", "theme:space"},
    {"neon", "color:neon"},
    {"gold", "color:gold"},
    {"forest", "theme:forest"},
    {"snow", "theme:snow"},
    {"love", "color:pink"},
}};

// Matches whole words exactly, so the caller must pass them in lower case.
std::optional<std::string_view> steering_tag(std::string_view word) {
  for (const SteeringWord& entry : kSteeringWords) {
    if (entry.word == word) return entry.tag;
  }
  return std::nullopt;
}

// Counts entries of wanted, not of the item's tags, so a tag listed twice in wanted counts twice.
std::size_t score(const Item& item, std::span<const std::string> wanted) {
  return static_cast<std::size_t>(std::ranges::count_if(
      wanted, [&](const std::string& tag) { return std::ranges::find(item.tags, tag) != item.tags.end(); }));
}

// True when `a` is the better pick than `b` at equal scores: never used first,
// then the one used longest ago, then the lower id.
bool preferred(const Item& a, const Item& b) {
  if (a.used.has_value() != b.used.has_value()) return !a.used.has_value();
  if (a.used && *a.used != *b.used) return *a.used < *b.used;
  return a.id < b.id;
}

}  // namespace

// Each separator becomes one space, so the length stays the same and "a,b" turns into "a b".
std::string clean(std::string_view text) {
  std::string cleaned(text);
  std::ranges::replace_if(
      cleaned, [](char c) { return c == '\n' || c == '\r' || c == ',' || c == '|'; }, ' ');
  return cleaned;
}

// Builds 24 items, one for each theme and mood. kTempos runs parallel to kMoods, so both need the
// same length and order; peak and takeover are both fast. Colors shift by one with each mood: city
// takeover has i = 5 and j = 3, and 8 % 6 = 2 gives neon.
Library Library::seeded() {
  static constexpr std::array<std::string_view, 6> kThemes = {"fire", "ocean", "space", "forest", "snow", "city"};
  static constexpr std::array<std::string_view, 4> kMoods = {"calm", "build", "peak", "takeover"};
  static constexpr std::array<std::string_view, 6> kColors = {"orange", "blue", "neon", "green", "white", "gold"};
  static constexpr std::array<std::string_view, 4> kTempos = {"slow", "mid", "fast", "fast"};
  Library library;
  for (std::size_t i = 0; i < kThemes.size(); ++i) {
    for (std::size_t j = 0; j < kMoods.size(); ++j) {
      const std::array<std::string, 4> tags = {
          fmt::format("mood:{}", kMoods[j]), fmt::format("theme:{}", kThemes[i]),
          fmt::format("color:{}", kColors[(i + j) % kColors.size()]), fmt::format("tempo:{}", kTempos[j])};
      library.add(fmt::format("{} {}", kThemes[i], kMoods[j]), tags, 0);
    }
  }
  return library;
}

std::uint32_t Library::add(std::string_view title, std::span<const std::string> tags, Time /*now*/) {
  Item item;
  item.id = next_id_++;
  for (const std::string& tag : tags) {
    // Only tags that were kept count toward the limit; empty ones and repeats use up no place.
    if (item.tags.size() == kMaxTags) break;
    std::string cleaned = clean(tag);
    // Compares the cleaned form, so "a,b" and "a b" are one tag.
    if (cleaned.empty() || std::ranges::find(item.tags, cleaned) != item.tags.end()) continue;
    item.tags.push_back(std::move(cleaned));
  }
  item.title = std::string(base::scalar_prefix(clean(title), kTitleCharacters));
  items_.push_back(std::move(item));
  return items_.back().id;
}

// Picks by score, with ties settled by preferred, and stamps the item as used. For mood:calm and
// theme:fire in a fresh seeded library, "fire calm" wins with 2 matches.
Library::Pick Library::pick(std::span<const std::string> wanted, Time now) {
  Item* chosen = nullptr;
  std::size_t chosen_score = 0;
  for (Item& item : items_) {
    if (item.used && types::elapsed(*item.used, now) < kReuseAfter) continue;
    const std::size_t item_score = score(item, wanted);
    if (!chosen || item_score > chosen_score || (item_score == chosen_score && preferred(item, *chosen))) {
      chosen = &item;
      chosen_score = item_score;
    }
  }
  if (!chosen) {
    // Everything was picked within the last 600 s, so with two items or more
    // at least two were used and the remix succeeds.
    const std::optional<std::uint32_t> id = remix(now);
    // Reached when the library is empty or its single item is still resting.
    if (!id) base::panic("the clip library needs at least two items to pick from");
    // remix gives back only an id, so the new item is looked up before it is stamped.
    chosen = &*std::ranges::find(items_, *id, &Item::id);
  }
  chosen->used = now;
  return {chosen->id, chosen->tags};
}

// Joins the two items picked last. If "ocean calm" and then "fire calm" were picked, the title is
// "fire calm + ocean calm", and the shared mood and tempo tags appear once because add drops
// repeats.
std::optional<std::uint32_t> Library::remix(Time now) {
  std::vector<const Item*> used;
  for (const Item& item : items_) {
    if (item.used) used.push_back(&item);
  }
  // The sort below needs two elements to place.
  if (used.size() < 2) return std::nullopt;
  // Orders by time of use and then by id, both descending, so equal times still give a fixed
  // result.
  std::ranges::partial_sort(used, used.begin() + 2, [](const Item* a, const Item* b) {
    return std::pair(*a->used, a->id) > std::pair(*b->used, b->id);
  });
  const Item& latest = *used[0];
  const Item& other = *used[1];
  std::vector<std::string> tags = {std::string(kRemixTag)};
  for (const Item* item : {&latest, &other}) {
    // Leaves out the sources' own remix tag, as the list already starts with it. The latest item's
    // tags come before the other's, so they win when add stops at ten.
    std::ranges::copy_if(item->tags, std::back_inserter(tags), [](const std::string& tag) { return tag != kRemixTag; });
  }
  const std::string title = fmt::format("{} + {}", latest.title, other.title);
  last_remix_ = now;
  return add(title, tags, now);
}

void Library::steer_chat(std::string_view text, Time now) {
  // Held in a named string for the whole loop, since the words are views.
  const std::string lowered = base::lowercase_unicode(text);
  for (std::string_view word : base::unicode_words(lowered)) {
    const std::optional<std::string_view> tag = steering_tag(word);
    if (!tag) continue;
    auto entry = std::ranges::find(steering_, *tag, &Steering::tag);
    if (entry == steering_.end()) {
      steering_.push_back({std::string(*tag), {1.0, now}});
      continue;
    }
    // The old weight is decayed to now before 1 is added; a second mention after 120 s gives about
    // 0.37 + 1 = 1.37.
    entry->weight = {entry->weight.at(now, kSteeringTau) + 1, now};
  }
}

// Gives at most two tags, strongest first, with equal weights in alphabetical order. Entries below
// the floor are skipped but stay in steering_, where a later mention adds to what is left of them.
std::vector<std::string> Library::steered(Time now) const {
  std::vector<std::pair<double, const std::string*>> strong;
  for (const Steering& entry : steering_) {
    const double weight = entry.weight.at(now, kSteeringTau);
    if (weight >= kSteeringFloor) strong.emplace_back(weight, &entry.tag);
  }
  std::ranges::sort(strong, [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first > b.first;
    return *a.second < *b.second;
  });
  std::vector<std::string> tags;
  for (std::size_t i = 0; i < strong.size() && i < 2; ++i) tags.push_back(*strong[i].second);
  return tags;
}

}  // namespace showdirector::library
