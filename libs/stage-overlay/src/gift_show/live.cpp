// Which gifts the show presents, and for how long each one stays.
#include <algorithm>

#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/gift_show_parts.hpp"
#include "json/read.hpp"

namespace stage_overlay::elements::gift_show {
namespace {

constexpr std::size_t kRecentConsidered = 12;

// The last recent gifts that read as gift records.
std::vector<model::Gift> recent(const model::BattleState& battle) {
  std::vector<model::Gift> gifts;
  const json::Value* list = battle.extra.find("recentGifts");
  const json::Array* entries = list ? list->if_array() : nullptr;
  if (!entries) return gifts;
  // With 30 entries the first 18 are skipped. The cut comes before the checks below, so an entry
  // that isn't a gift record still uses up one of the twelve places.
  const std::size_t skip = entries->size() > kRecentConsidered ? entries->size() - kRecentConsidered : 0;
  for (auto it = entries->begin() + static_cast<std::ptrdiff_t>(skip); it != entries->end(); ++it) {
    if (!it->is_object()) continue;
    if (auto gift = json::read<model::Gift>(*it)) gifts.push_back(std::move(*gift));
  }
  return gifts;
}

// The last gift is usually also the newest recent gift, written without its
// clip flag: that entry takes the flag instead of showing the gift twice.
void merge_last(std::vector<model::Gift>& gifts, const model::Gift& last) {
  model::Gift unclipped = last;
  unclipped.clip = false;
  bool found = false;
  for (model::Gift& gift : gifts)
    if (gift == unclipped) {
      gift.clip = last.clip;
      found = true;
    }
  if (!found) gifts.push_back(last);
}

// An element for big gifts takes nothing else. Any other element leaves big gifts out only while
// big_elsewhere says that they are presented elsewhere.
bool wanted(const model::Gift& gift, bool big_elsewhere, const Opts& options) {
  const bool big = is_big(gift);
  if (options.big ? !big : big_elsewhere && big) return false;
  return gift.diamonds >= options.min_diamonds;
}

}  // namespace

// The rows must stay in descending order, as the first threshold reached wins: 1500 diamonds pass
// over the 5000 row and take the 1000 row, with 6000 ms and scale 1.4. Below 10 the default Tier
// applies.
Tier tier_of(double diamonds) {
  static constexpr std::pair<double, Tier> kTiers[] = {
      {50000, {10000, 1.8f, 100}}, {10000, {10000, 1.8f, 80}}, {5000, {8000, 1.6f, 65}}, {1000, {6000, 1.4f, 50}},
      {500, {4000, 1.2f, 40}},     {100, {3000, 1.0f, 30}},    {50, {3000, 0.75f, 25}}, {10, {3000, 0.6f, 20}}};
  for (const auto& [from, tier] : kTiers)
    if (diamonds >= from) return tier;
  return {};
}

// Filters by option first and by age second, and applies the count limit last, so gifts that
// aren't shown never take a place on the screen.
std::vector<LiveGift> live(const std::optional<model::BattleState>& battle, std::uint64_t now_ms, bool big_elsewhere,
                           const Opts& options) {
  if (!battle) return {};
  std::vector<model::Gift> gifts = recent(*battle);
  if (battle->last_gift) merge_last(gifts, *battle->last_gift);

  std::vector<LiveGift> shown;
  const double now = static_cast<double>(now_ms);
  for (model::Gift& gift : gifts) {
    if (!wanted(gift, big_elsewhere, options)) continue;
    const double lifetime = tier_of(gift.diamonds).lifetime_ms;
    // A gift without a time is held at the middle of its lifetime, so it neither fades nor expires
    // while it stays in the battle state.
    const double age = gift.at_ms ? now - *gift.at_ms : lifetime / 2;
    // A gift dated later than now has a negative age and waits until its time comes.
    if (age >= 0 && age < lifetime) shown.push_back({std::move(gift), age});
  }
  // Drops from the front, keeping the gifts that come last in the list.
  if (shown.size() > options.max_on_screen)
    shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(options.max_on_screen));
  return shown;
}

// Undated gifts have a fixed age and look the same in each frame, so only a shown gift with a time
// counts as motion.
bool moving(const model::Element& element, const std::optional<model::BattleState>& battle, std::uint64_t now_ms,
            bool big_elsewhere) {
  const auto shown = live(battle, now_ms, big_elsewhere, Opts::read(element));
  return std::ranges::any_of(shown, [](const LiveGift& g) { return g.gift.at_ms.has_value(); });
}

}  // namespace stage_overlay::elements::gift_show
