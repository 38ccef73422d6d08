// Whether a layout still moves at a moment, element by element.
#include <algorithm>

#include "stage_overlay/big_gift.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/gift_show.hpp"
#include "stage_overlay/glitch.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/render.hpp"

namespace stage_overlay {
namespace {

// Ages in milliseconds since the gift's `at_ms`. A classic popup moves during 0..400 and again
// during 3000..4700; in between it holds still and asks for no repaint.
constexpr double kPopupInMs = 400;
constexpr double kPopupOutFromMs = 3000;
constexpr double kPopupOutToMs = 4700;
constexpr double kMakeWayMs = 300;
constexpr double kWarmUpMs = 200;

// Half-open, so an age equal to `to` is already over, and a negative age (a gift stamped later
// than `now`) never matches.
bool within(double age, double from, double to) { return age >= from && age < to; }

bool popup_moves(const model::Gift& gift, double now, bool big_elsewhere) {
  if (!gift.at_ms) return false;
  const double age = now - *gift.at_ms;
  // When a visible element already shows big gifts, a big gift's popup only counts as moving for
  // its first 300 ms, with no second stretch.
  if (big_elsewhere && elements::is_big(gift)) return within(age, 0, kMakeWayMs);
  return within(age, 0, kPopupInMs) || within(age, kPopupOutFromMs, kPopupOutToMs);
}

bool big_gift_moves(const model::Gift& gift, double now) {
  if (!elements::is_big(gift) || !gift.at_ms) return false;
  // `big_gift::moment` gives nothing for the first 200 ms after the gift, so the warm-up bridges
  // that gap. Together they cover ages from 0 up to 5000 ms; without the first test, frames could
  // stop before the card appears.
  return within(now - *gift.at_ms, 0, kWarmUpMs) || big_gift::moment(gift.at_ms, now).has_value();
}

bool moves(const model::Element& element, const std::optional<model::BattleState>& battle, std::uint64_t now_ms,
           bool big_elsewhere) {
  const double now = static_cast<double>(now_ms);
  const model::BattleState* b = battle ? &*battle : nullptr;
  if (motion::entering(b, element.kind, now)) return true;
  const bool active = b && b->active;
  // A show chosen in the element's options decides alone. `classic` is asked only without one, and
  // then needs a last gift but not an active battle.
  const auto show_or = [&](auto classic) {
    const auto options = elements::gift_show::Opts::read(element);
    if (options.show != elements::gift_show::Show::None)
      return elements::gift_show::moving(element, battle, now_ms, big_elsewhere);
    return b && b->last_gift && classic(*b->last_gift);
  };
  switch (element.kind.id()) {
    case model::Kind::Score:
      return active && std::ranges::any_of(b->teams, [now](const model::Team& t) { return motion::rolling(t, now); });
    case model::Kind::Timer: {
      // An inactive or absent battle leaves 0, which fails the `left > 0` test below, just as a
      // timer that has run out does.
      const double left = active ? b->ends_at_ms - now : 0;
      return left > 0 && left <= kTimerWarningMs;
    }
    case model::Kind::Gifts:
      return show_or([&](const model::Gift& g) { return popup_moves(g, now, big_elsewhere); });
    case model::Kind::BigGift:
      return show_or([&](const model::Gift& g) { return big_gift_moves(g, now); });
    case model::Kind::Ticker: return elements::ticker_text(element, battle).has_value();
    case model::Kind::Text: return elements::glitching(element);
    default: return false;
  }
}

}  // namespace

bool is_animating(const model::OverlayLayout& layout, const std::optional<model::BattleState>& battle,
                  std::uint64_t now_ms) {
  const bool big_elsewhere = big_gift_shown(layout);
  return std::ranges::any_of(layout.elements, [&](const model::Element& e) {
    return e.visible && moves(e, battle, now_ms, big_elsewhere);
  });
}

}  // namespace stage_overlay
