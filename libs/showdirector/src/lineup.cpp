/*
 * Gathers each sender's gifts on one card and shows finished cards in spaced batches. add opens or
 * extends a card, and tick takes out the cards that are due and returns their text. by_user_ holds
 * positions in cards_, so index_cards has to run whenever cards leave or move.
 */
#include "showdirector/lineup.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include <fmt/format.h>

#include "base/log.hpp"

namespace showdirector::lineup {
namespace {

constexpr Time kPause = types::milliseconds(2500);  // a sender quiet this long is done
// Counted from the first gift, so a sender who never pauses is still shown after 20 s.
constexpr Time kOld = types::seconds(20);
constexpr std::size_t kBatch = 4;
constexpr Time kSpacing = types::seconds(3);
constexpr Time kQuiet = types::milliseconds(2500);

bool is_old(const Card& card, Time now) { return now >= card.first + kOld; }
bool is_due(const Card& card, Time now) { return now >= card.last + kPause || is_old(card, now); }

}  // namespace

// Gives for example "u1 sent 3x rose, 1x ice cream". Underscores are replaced in a copy, so the
// stored name still matches the next gift of that name.
std::string Card::text() const {
  std::string gifts_text;
  for (const GiftCount& gift : gifts) {
    if (!gifts_text.empty()) gifts_text += ", ";
    std::string name = gift.name;
    std::ranges::replace(name, '_', ' ');
    gifts_text += fmt::format("{}x {}", gift.count, name);
  }
  return fmt::format("{} sent {}", user, gifts_text);
}

void Lineup::add(std::string_view user, std::string_view gift, std::uint32_t count, Time now) {
  // A count of 0 is taken as one gift.
  const std::uint32_t gifts = std::max<std::uint32_t>(count, 1);
  Card* card = nullptr;
  if (const auto known = by_user_.find(std::string(user)); known != by_user_.end()) {
    card = &cards_[known->second];
  } else if (cards_.size() < kMaxCards) {
    // The size before the append is the position the new card will get.
    by_user_.emplace(std::string(user), cards_.size());
    card = &cards_.emplace_back(Card{std::string(user), {}, now, now});
  } else {
    return refuse();
  }
  auto entry = std::ranges::find(card->gifts, gift, &GiftCount::name);
  // Refused before last is touched, so a gift that isn't counted doesn't delay the card.
  if (entry == card->gifts.end() && card->gifts.size() == kMaxGiftNames) return refuse();
  card->last = now;
  if (entry == card->gifts.end()) {
    card->gifts.push_back({std::string(gift), gifts});
  } else {
    // Adds no more than fits, so the count stops at the type's maximum instead of wrapping.
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - entry->count;
    entry->count += std::min(gifts, room);
  }
}

std::vector<Shown> Lineup::tick(Time now) {
  if (now < next_) return {};
  std::vector<std::size_t> due;  // positions in cards_
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    if (is_due(cards_[i], now)) due.push_back(i);
  }
  if (due.empty()) return {};
  // Oldest card first; the stable sort keeps creation order among equal times.
  std::ranges::stable_sort(due, {}, [&](std::size_t i) { return cards_[i].first; });
  std::vector<bool> taken(cards_.size(), false);
  std::vector<Shown> batch;
  for (std::size_t rank = 0; rank < due.size(); ++rank) {
    const Card& card = cards_[due[rank]];
    // Old cards go out even beyond the batch size: of six due cards, five of them old, five are
    // shown; with one old, four are.
    if (rank >= kBatch && !is_old(card, now)) continue;
    batch.push_back({card.user, card.text()});
    taken[due[rank]] = true;
  }
  std::vector<Card> left;  // in creation order
  for (std::size_t i = 0; i < cards_.size(); ++i) {
    if (!taken[i]) left.push_back(std::move(cards_[i]));
  }
  cards_ = std::move(left);
  index_cards();
  next_ = now + kSpacing;
  quiet_until_ = now + kQuiet;
  return batch;
}

// Leaves next_ and quiet_until_ as they are, so the spacing after the last batch still holds.
void Lineup::clear() {
  cards_.clear();
  index_cards();
}

void Lineup::index_cards() {
  by_user_.clear();
  for (std::size_t i = 0; i < cards_.size(); ++i) by_user_.emplace(cards_[i].user, i);
  // Cards have gone, so the next refusal is logged again.
  refusing_ = false;
}

// Logs once per full spell, not for each refused gift.
void Lineup::refuse() {
  if (refusing_) return;
  refusing_ = true;
  base::log_info(fmt::format("show: line-up full at {} cards of {} gift names; further gifts get no card until a "
                             "batch has shown",
                             kMaxCards, kMaxGiftNames));
}

}  // namespace showdirector::lineup
