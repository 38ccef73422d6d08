/*
 * Decides which rule, if any, an event fires, and spaces effects out along a time line. `on_event`
 * updates the like and tempo history, picks the first enabled, cooled-down rule that matches,
 * applies the firing cap and records the firing before building its result. `fire_now` skips the
 * trigger but shares the cap and the firing times. Times are milliseconds given by the caller. The
 * Engine methods take no lock, so calls on one engine must not overlap; `queue_effect` locks for
 * itself.
 */
#include "stagerules/engine.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace stagerules {
namespace {

constexpr std::uint64_t kFireWindowMs = 1000;

// The age of `then` at `now`: 0 for a time later than now.
std::uint64_t age(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

bool has_white_space(std::string_view text) {
  return std::ranges::any_of(base::scalars(text), [](const base::Scalar& s) { return base::is_white_space(s.code); });
}

// A word with white space in it is looked for anywhere in the text; any other
// word must be one of the text's words (runs of letters and digits).
bool chat_has(std::string_view text, std::string_view word) {
  // Only the text is lower-cased here, so the word must already be, as `Rule::checked` leaves it.
  // "hi" does not match "this", while "good game" is found inside "good games".
  const std::string lower = base::lowercase_unicode(text);
  if (has_white_space(word)) return lower.find(word) != std::string::npos;
  const auto words = base::unicode_words(lower);
  return std::ranges::find(words, word) != words.end();
}

}  // namespace

std::optional<std::uint64_t> Engine::last_firing(const std::string& id) const {
  const auto found = last_fired_.find(id);
  if (found == last_fired_.end()) return std::nullopt;
  return found->second;
}

bool Engine::matches(const Rule& rule, const Event& event, std::optional<std::uint64_t> last,
                     std::uint64_t now) const {
  return std::visit(
      [&](const auto& when) -> bool {
        using W = std::remove_cvref_t<decltype(when)>;
        if constexpr (std::is_same_v<W, when::Gift>) {
          const auto* gift = std::get_if<event::Gift>(&event);
          // Every limit must hold at once; the event's coins are compared as given, not multiplied
          // by its count.
          return gift && (!when.gift_id || *when.gift_id == gift->gift) && gift->count >= when.min_count &&
                 gift->coins >= when.min_coins;
        } else if constexpr (std::is_same_v<W, when::Follow>) {
          return std::holds_alternative<event::Follow>(event);
        } else if constexpr (std::is_same_v<W, when::Share>) {
          return std::holds_alternative<event::Share>(event);
        } else if constexpr (std::is_same_v<W, when::LikeBurst>) {
          if (!std::holds_alternative<event::Like>(event)) return false;
          const std::uint64_t from = now > when.window_ms ? now - when.window_ms : 0;
          std::uint64_t sum = 0;
          // Likes up to and including the rule's last firing are spent, so they cannot fire it
          // again. With a 10000 ms window at 25000, entries from 15000 on count; after a firing at
          // 18000, only those from 18001 on.
          for (const auto& [at, count] : likes_)
            if (at >= from && (!last || at > *last)) sum += count;
          return sum >= when.likes;
        } else if constexpr (std::is_same_v<W, when::ChatWord>) {
          const auto* chat = std::get_if<event::Chat>(&event);
          return chat && chat_has(chat->text, when.word);
        } else if constexpr (std::is_same_v<W, when::BattleWin>) {
          return std::holds_alternative<event::BattleWin>(event);
        } else if constexpr (std::is_same_v<W, when::BattleLose>) {
          return std::holds_alternative<event::BattleLose>(event);
        } else if constexpr (std::is_same_v<W, when::Stage>) {
          const auto* stage = std::get_if<event::Stage>(&event);
          return stage && stage->id == when.id;
        } else if constexpr (std::is_same_v<W, when::Section>) {
          const auto* section = std::get_if<event::Section>(&event);
          return section && section->name == when.name;
        } else if constexpr (std::is_same_v<W, when::TrackChange>) {
          return std::holds_alternative<event::TrackChange>(event);
        } else if constexpr (std::is_same_v<W, when::DeckKey>) {
          // A deck key arrives as a stage event, so this tests the same id as the stage trigger.
          const auto* stage = std::get_if<event::Stage>(&event);
          return stage && stage->id == when.key;
        } else if constexpr (std::is_same_v<W, when::Beat>) {
          const auto* bar = std::get_if<event::Bar>(&event);
          // With 4, bars 0, 4 and 8 match; the `max` keeps a 0 from dividing by zero.
          return bar && bar->bar % std::max(when.every_bars, 1u) == 0;
        } else if constexpr (std::is_same_v<W, when::BpmOver>) {
          // Only the upward crossing matches: for 120, a bar going from 118 to 124 does, the next
          // from 124 to 126 does not.
          return std::holds_alternative<event::Bar>(event) && prev_bpm_ <= when.n && when.n < bpm_;
        } else {
          // A trigger added to `When` without a branch here fails to compile.
          static_assert(std::is_same_v<W, when::Hands>);
          return std::holds_alternative<event::Hands>(event);
        }
      },
      rule.when);
}

// Drops the firings that have left the window, oldest first: one at 5000 still counts at 5999 and
// is gone at 6000.
bool Engine::capped(std::uint64_t now) {
  while (!fires_.empty() && age(now, fires_.front()) >= kFireWindowMs) fires_.pop_front();
  return fires_.size() >= kMaxFiresPerSecond;
}

std::optional<Fired> Engine::on_event(std::span<const Rule> rules, const Event& event, std::uint64_t now) {
  if (const auto* like = std::get_if<event::Like>(&event)) {
    // Stored before matching, so the like that completes a burst counts towards it.
    likes_.emplace_back(now, like->count);
    while (!likes_.empty() && (likes_.size() > kLikesKept || age(now, likes_.front().first) > kLikesKeptMs))
      likes_.pop_front();
  }
  // Runs for every bar, even if no rule fires, so a crossing that falls within a rule's cooldown
  // is not seen again on the next bar.
  if (const auto* bar = std::get_if<event::Bar>(&event)) prev_bpm_ = std::exchange(bpm_, bar->bpm);

  const Rule* matched = nullptr;
  // List order is priority: one event fires at most one rule.
  for (const Rule& rule : rules) {
    const auto last = last_firing(rule.id);
    if (!rule.on || (last && age(now, *last) < rule.cooldown_ms)) continue;
    if (matches(rule, event, last, now)) {
      matched = &rule;
      break;
    }
  }
  // A match stopped by the cap leaves no trace: its cooldown does not start and its likes stay
  // unspent.
  if (!matched || capped(now)) return std::nullopt;

  fires_.push_back(now);
  // Forgets ids no longer in the list, so edited rule lists do not grow the map without end.
  if (last_fired_.size() >= kLastFiredPruneAt)
    std::erase_if(last_fired_, [rules](const auto& entry) {
      return std::ranges::none_of(rules, [&](const Rule& rule) { return rule.id == entry.first; });
    });
  last_fired_[matched->id] = now;
  return fired_of(*matched, reason_of(event));
}

std::optional<Fired> Engine::fire_now(std::span<const Rule> rules, std::string_view id, std::uint64_t now) {
  // Neither the on switch nor the cooldown is checked, but the firing does start the rule's
  // cooldown.
  const auto rule = std::ranges::find(rules, id, &Rule::id);
  if (rule == rules.end() || capped(now)) return std::nullopt;
  fires_.push_back(now);
  last_fired_[rule->id] = now;
  return fired_of(*rule, std::string(kDeckReason));
}

std::optional<std::uint64_t> Live::queue_effect(std::uint64_t now, std::uint64_t effect_ms) {
  std::lock_guard lock(line_mutex_);
  // Starts at the end of the queued effects or after the lead time, whichever is later, so the
  // subtraction cannot wrap. A refused effect leaves the line where it was.
  const std::uint64_t start = std::max(effect_line_, now + kEffectLeadMs);
  const std::uint64_t delay = start - now;
  if (delay > kEffectBacklogMs) return std::nullopt;
  effect_line_ = start + std::max(effect_ms, kEffectMinMs);
  return delay;
}

}  // namespace stagerules
