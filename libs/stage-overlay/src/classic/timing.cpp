/*
 * Works out what the classic overlay shows at a given moment and how long that picture stays
 * valid. Lengths and colours come from numbers seeded by the battle id, so they can be recomputed
 * on each call instead of being stored. The current screen follows from the elapsed times, the
 * teams present and their scores, and a gift window is found separately. next_change_ms combines
 * these answers into a waiting time. Many results point into the BattleState passed in, so it has
 * to outlive them and stay unchanged while they are used.
 */
#include "stage_overlay/classic/timing.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "base/numeric.hpp"

namespace stage_overlay::classic {
namespace {

// A slot is 15000 ms of screen followed by a 1000 ms interlude. The exit animation in the renderer
// and the interlude branch of next_change_ms write these lengths out as literals, so they have to
// be changed together.
constexpr std::uint64_t kSlotMs = 16000;
constexpr std::uint64_t kShownMs = 15000;
constexpr std::uint64_t kBlankAfterEndMs = 1000;

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}
std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// The draws of one seed, taken in order.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : seed_(seed) {}
  // The counter is raised before use, so the first draw has index 1. Every call uses up one index,
  // which makes the order of calls part of the result.
  float next() { return unit_draw(seed_, ++k_); }
  // Gives a length from lo to about twice lo: with lo = 2000 a draw of 0.25 makes 2500.
  std::uint64_t duration(float lo) { return base::saturate_cast<std::uint64_t>(next() * lo + lo); }
  Look look() {
    Look look;
    look.hues[0] = std::floor(360.0f * next());
    for (std::size_t i = 1; i < look.hues.size(); ++i) {
      // Each hue lies 60 to 120 degrees past the one before, so neighbouring colours stay
      // distinct. From 300, a draw of 0.5 adds 90 and wraps to 30.
      look.hues[i] = std::fmod(look.hues[i - 1] + 60.0f + 60.0f * next(), 360.0f);
    }
    look.period_ms = duration(6000);
    return look;
  }

 private:
  std::uint64_t seed_;
  std::uint64_t k_ = 0;
};

bool has_supporter(const model::Team* team) { return team && !team->top.empty(); }
bool mvp_scores(const model::Team* team) {
  const model::Supporter* best = mvp_of(team);
  return best && best->score > 0;
}
const std::string* picture(const std::string& address) { return address.empty() ? nullptr : &address; }

}  // namespace

std::optional<ClassicScreen> ScreenAt::previous() const {
  // The sentinel has to be tested before the cast, since it stands for the absence of a screen.
  if (previous_code == kNoScreen) return std::nullopt;
  return static_cast<ClassicScreen>(previous_code);
}

std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    // Where char is signed, a byte of 0x80 or above would otherwise be sign-extended and disturb
    // the upper bits of the hash, giving different results across platforms.
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Computes the k-th value directly from the seed, with no running state. The multiplications are
// meant to wrap, which unsigned arithmetic defines.
std::uint64_t splitmix64(std::uint64_t seed, std::uint64_t k) {
  std::uint64_t z = seed + k * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

float unit_draw(std::uint64_t seed, std::uint64_t k) {
  // The shift keeps the top 24 bits, as many as a float holds exactly, so nothing is rounded and
  // the result stays below 1.
  return static_cast<float>(splitmix64(seed, k) >> 40) * 0x1p-24f;
}

Timing Timing::of(const model::BattleState& battle) { return from_seed(fnv1a64(battle.battle_id)); }

Timing Timing::from_seed(std::uint64_t seed) {
  Draws draws(seed);
  Timing t;
  // The order of these six statements fixes which draws each value receives. Moving or inserting
  // one changes the lengths and colours of every battle from that point on.
  t.intro_ms = draws.duration(2000);
  t.your_mvp_ms = draws.duration(2000);
  t.board_ms = draws.duration(2500);
  t.intro_look = draws.look();
  t.board_look = draws.look();
  t.your_mvp_look = draws.look();
  return t;
}

std::vector<const model::Team*> SideTeams::present() const {
  std::vector<const model::Team*> teams;
  if (left) teams.push_back(left);
  if (right) teams.push_back(right);
  return teams;
}

SideTeams side_teams(const model::BattleState& battle) {
  SideTeams sides;
  for (const model::Team& team : battle.teams) {
    const model::Team*& slot = team.side == model::Side::Left ? sides.left : sides.right;
    // The first team listed for a side wins and later ones are ignored. Any side other than Left
    // counts as right.
    if (!slot) slot = &team;
  }
  return sides;
}

bool above_in_total_order(double a, double b) {
  // Negative values have their magnitude bits flipped, so that the signed
  // integers order exactly as totalOrder does (NaNs by sign, -0 below +0).
  const auto key = [](double v) {
    const auto bits = std::bit_cast<std::int64_t>(v);
    return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
  };
  // Plain > on doubles gives no consistent order once a NaN is present, which sorting requires.
  // With these keys a positive NaN ranks above infinity, and -0 has key -1, just below the 0 of
  // +0.
  return key(a) > key(b);
}

std::vector<const model::Supporter*> top3(const model::Team& team) {
  std::vector<const model::Supporter*> order;
  for (const model::Supporter& s : team.top) order.push_back(&s);
  // Equal scores keep their order in the team's list, so the choice of the best supporter does not
  // flicker between frames.
  std::ranges::stable_sort(order, [](const auto* a, const auto* b) { return above_in_total_order(a->score, b->score); });
  if (order.size() > 3) order.resize(3);
  return order;
}

const model::Supporter* mvp_of(const model::Team* team) {
  if (!team) return nullptr;
  const auto best = top3(*team);
  return best.empty() ? nullptr : best.front();
}

const model::Supporter* overall_mvp(const model::BattleState& battle) {
  const model::Supporter* candidate = nullptr;
  for (const model::Team* team : side_teams(battle).present()) {
    const model::Supporter* best = mvp_of(team);
    if (!best || !(best->score > 0)) continue;
    // A tie goes to the right side, because the later candidate replaces the earlier one unless
    // its score is lower.
    if (!candidate || !(best->score < candidate->score)) candidate = best;
  }
  return candidate;
}

// These conditions mirror the early exits of the drawing functions, so a scheduled screen has
// something to show. A change to either needs the same change in the other.
bool has(const model::BattleState& battle, ClassicScreen screen) {
  const SideTeams sides = side_teams(battle);
  switch (screen) {
    case ClassicScreen::Intro: return sides.left && sides.right;
    case ClassicScreen::TeamPoints:
    case ClassicScreen::TeamScores: return sides.left || sides.right;
    case ClassicScreen::YourTeam: return has_supporter(sides.left);
    case ClassicScreen::MvpDuel: return has_supporter(sides.left) && has_supporter(sides.right);
    case ClassicScreen::YourMvp: return mvp_scores(sides.left);
    case ClassicScreen::MvpBoard: return mvp_scores(sides.left) || mvp_scores(sides.right);
    case ClassicScreen::Interlude:
    case ClassicScreen::Blank: return true;
  }
  return false;
}

std::vector<ClassicScreen> cycle_screens(const model::BattleState& battle) {
  std::vector<ClassicScreen> screens;
  for (const ClassicScreen s :
       {ClassicScreen::TeamPoints, ClassicScreen::TeamScores, ClassicScreen::YourTeam, ClassicScreen::MvpDuel}) {
    if (has(battle, s)) screens.push_back(s);
  }
  return screens;
}

std::vector<std::pair<ClassicScreen, std::uint64_t>> after_end_screens(const model::BattleState& battle,
                                                                       const Timing& timing) {
  std::vector<std::pair<ClassicScreen, std::uint64_t>> screens;
  if (has(battle, ClassicScreen::YourMvp)) screens.emplace_back(ClassicScreen::YourMvp, timing.your_mvp_ms);
  if (has(battle, ClassicScreen::MvpBoard)) screens.emplace_back(ClassicScreen::MvpBoard, timing.board_ms);
  return screens;
}

std::uint64_t after_end_ms(const model::BattleState& battle, const Timing& timing) {
  std::uint64_t total = kBlankAfterEndMs;
  for (const auto& [screen, length] : after_end_screens(battle, timing)) total = saturating_add(total, length);
  return total;
}

std::optional<std::string_view> screen_photo(const model::BattleState& battle, ClassicScreen screen) {
  const SideTeams sides = side_teams(battle);
  const std::string* team_photo = sides.left ? picture(sides.left->avatar) : nullptr;
  const auto or_team = [&](const model::Supporter* s) {
    // An empty address counts as no photo, and the left team's own photo then stands in, if it has
    // one.
    const std::string* own = s ? picture(s->avatar) : nullptr;
    return own ? own : team_photo;
  };
  const std::string* photo = nullptr;
  switch (screen) {
    case ClassicScreen::Intro:
    case ClassicScreen::TeamScores:
    case ClassicScreen::Interlude: photo = team_photo; break;
    case ClassicScreen::TeamPoints:
    case ClassicScreen::YourTeam:
    case ClassicScreen::MvpDuel:
    case ClassicScreen::YourMvp: photo = or_team(mvp_of(sides.left)); break;
    case ClassicScreen::MvpBoard: photo = or_team(overall_mvp(battle)); break;
    case ClassicScreen::Blank: break;
  }
  if (!photo) return std::nullopt;
  return std::string_view(*photo);
}

ScreenAt screen_at(const model::BattleState& battle, const Timing& timing, std::uint64_t since_start_ms, bool ended,
                   std::uint64_t since_end_ms) {
  if (ended) {
    if (since_end_ms < kBlankAfterEndMs) return {since_end_ms, kNoScreen, ClassicScreen::Blank};
    // What remains after the blank second is walked through the screens in turn. With a
    // your_mvp_ms of 2500, 4000 ms after the end leaves t = 3000, which is 500 ms into the board
    // when both are scheduled.
    std::uint64_t t = since_end_ms - kBlankAfterEndMs;
    for (const auto& [screen, length] : after_end_screens(battle, timing)) {
      if (t < length) return {t, kNoScreen, screen};
      t -= length;
    }
    return {t, kNoScreen, ClassicScreen::Blank};
  }
  if (has(battle, ClassicScreen::Intro) && since_start_ms < timing.intro_ms) {
    return {since_start_ms, kNoScreen, ClassicScreen::Intro};
  }
  const std::vector<ClassicScreen> cycle = cycle_screens(battle);
  if (cycle.empty()) return {since_start_ms, kNoScreen, ClassicScreen::Interlude};
  // The cycle counts from the start of the battle, not from the end of the intro, so after a 2500
  // ms intro the first slot is already 2500 ms old. With four screens, 47500 ms falls in slot 2 at
  // r = 15500: an interlude 500 ms old whose previous screen is YourTeam.
  const std::uint64_t a = since_start_ms % (cycle.size() * kSlotMs);
  const ClassicScreen slot = cycle[a / kSlotMs];
  const std::uint64_t r = a % kSlotMs;
  if (r < kShownMs) return {r, kNoScreen, slot};
  return {r - kShownMs, static_cast<std::uint8_t>(slot), ClassicScreen::Interlude};
}

std::uint64_t GiftWindow::until() const { return saturating_add(start, hold_ms); }

std::optional<GiftWindow> gift_window(const std::optional<model::Gift>& gift, std::uint64_t now_ms) {
  if (!gift) return std::nullopt;
  const double threshold = gift->big_from.value_or(500);
  // The negated comparison also turns away a NaN amount.
  if (!(gift->diamonds >= threshold)) return std::nullopt;
  if (!gift->at_ms || !std::isfinite(*gift->at_ms) || *gift->at_ms < 0) return std::nullopt;
  GiftWindow window;
  window.start = base::saturate_cast<std::uint64_t>(*gift->at_ms);
  window.hold_ms = gift->diamonds >= 5000 ? 11500 : gift->diamonds >= 1000 ? 9500 : 7500;
  // The window includes its start and excludes its end. A gift of 1200 diamonds at 10000 holds for
  // 9500 ms, so it is visible at 19499 and gone at 19500. Callers can rely on now_ms - start not
  // wrapping.
  if (now_ms < window.start || now_ms >= window.until()) return std::nullopt;
  return window;
}

std::optional<std::uint64_t> gift_screen_until(const std::optional<model::Gift>& gift, std::uint64_t now_ms) {
  const auto window = gift_window(gift, now_ms);
  if (!window) return std::nullopt;
  return window->until();
}

// Checks run from what overrides everything to what hardly moves, following the choices render
// makes. Anything animated returns kFrameMs at once; only a still picture reaches the calculation
// at the end.
std::uint64_t next_change_ms(const model::BattleState& battle, const Timing& timing, const ClassicClock& clock) {
  if (gift_window(battle.last_gift, clock.now_ms)) return kFrameMs;
  if (!clock.ended && !battle.active) return kIdleMs;
  const ScreenAt at = screen_at(battle, timing, clock.since_start_ms, clock.ended, clock.since_end_ms);
  switch (at.screen) {
    case ClassicScreen::YourMvp:
    case ClassicScreen::MvpBoard:
    case ClassicScreen::Intro: return kFrameMs;
    case ClassicScreen::Blank:
      // Just after the end, the wait is cut to the rest of the blank second, so the first screen
      // that follows starts on time.
      return clock.ended && clock.since_end_ms < kBlankAfterEndMs ? kBlankAfterEndMs - clock.since_end_ms : kIdleMs;
    default: break;
  }
  const double x = battle.ends_at_ms - static_cast<double>(clock.now_ms);
  if (x > 0 && x <= kCountdownMs) return kFrameMs;
  const std::optional<ClassicScreen> previous = at.previous();
  // A screen with a photo asks for every frame. An interlude is judged by the screen it leaves,
  // since that decides the photo.
  if (screen_photo(battle, previous.value_or(at.screen))) return kFrameMs;
  if (at.screen == ClassicScreen::YourTeam || at.screen == ClassicScreen::MvpDuel) return kFrameMs;
  const bool entering =
      (at.screen == ClassicScreen::TeamPoints || at.screen == ClassicScreen::TeamScores) && at.elapsed_ms < 600;
  const bool leaving = at.screen == ClassicScreen::Interlude && previous && at.elapsed_ms < 500;
  if (entering || leaving) return kFrameMs;

  std::uint64_t remaining = std::numeric_limits<std::uint64_t>::max();
  if (at.screen != ClassicScreen::Interlude) {
    remaining = saturating_sub(kShownMs, at.elapsed_ms);
  } else if (previous) {
    remaining = saturating_sub(1000, at.elapsed_ms);
  }
  std::uint64_t tick = 1000;
  if (std::isfinite(x)) {
    // Finds when the remaining time next crosses a whole second, plus 1 ms to land beyond it: x =
    // 12345 gives 346. After the end fmod is negative, so x = -300 becomes 700 and gives 701.
    double part = std::fmod(x, 1000.0);
    if (part < 0) part += 1000;
    tick = base::saturate_cast<std::uint64_t>(part) + 1;
  }
  // The nearer of the screen change and the timer's next second wins, but the wait is never
  // shorter than one frame.
  return std::max(std::min(remaining, tick), kFrameMs);
}

}  // namespace stage_overlay::classic
