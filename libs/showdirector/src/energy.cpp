/*
 * Turns chat, gifts, likes, beat and hands into a score of up to 100 and a mood. The add and set
 * methods only feed decaying values; update reads them, eases the stored score toward a target
 * built from them, and lets settle_level turn it into a level. Score and level are kept between
 * calls, so a reading depends on those before it.
 */
#include "showdirector/energy.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace showdirector::energy {
namespace {

constexpr double kSumTau = 10;  // seconds
constexpr double kBeatTau = 4;
constexpr double kHandsTau = 1;
constexpr double kScoreTau = 2;
constexpr double kHysteresis = 5;
constexpr std::array<double, 4> kUpThreshold = {0, 30, 60, 85};  // indexed by level

}  // namespace

// Climbing takes the next threshold, falling a score more than 5 below the current one: 60 lifts
// level 1 to 2, which holds at 55 and drops at 54. The level passed in must be 0 to 3, as it
// indexes the table.
std::uint8_t settle_level(std::uint8_t level, double score) {
  while (level < 3 && score >= kUpThreshold[level + 1]) ++level;
  while (level > 0 && score < kUpThreshold[level] - kHysteresis) --level;
  return level;
}

void Energy::add_chat(double amount, Time now) {
  chat_.decay(now, kSumTau);
  chat_.value += amount;
}

void Energy::add_gifts(double value, Time now) {
  gifts_.decay(now, kSumTau);
  gifts_.value += value;
}

void Energy::add_likes(double count, Time now) {
  likes_.decay(now, kSumTau);
  likes_.value += count;
}

void Energy::set_beat(double strength, Time now) { beat_ = {std::clamp(strength, 0.0, 1.0), now}; }

// Written as a comparison so that NaN, like a negative level, is stored as 0.
void Energy::set_hands(double level, Time now) { hands_ = {level > 0 ? level : 0.0, now}; }

void Energy::force_calm(Time now) { calm_until_ = now + types::seconds(60); }

Energy::Reading Energy::update(Time now) {
  const double beat = beat_.at(now, kBeatTau);
  const double hands = hands_.at(now, kHandsTau);
  chat_.decay(now, kSumTau);
  gifts_.decay(now, kSumTau);
  likes_.decay(now, kSumTau);
  // A repeated or earlier time leaves the score alone, so dt is above zero.
  if (now > score_stamp_) {
    // A sum with time constant 10 s settles at 10 × its rate per second; each
    // input saturates at the rate that fills its share of the 100.
    const double chat_rate = chat_.value / kSumTau;
    const double coins_per_minute = gifts_.value / kSumTau * 60;
    const double like_rate = likes_.value / kSumTau;
    const double target = 100 * (0.2 * std::min(chat_rate / 3, 1.0) + 0.3 * beat +
                                 0.25 * std::min(coins_per_minute / 2000, 1.0) + 0.15 * std::min(like_rate / 20, 1.0) +
                                 0.1 * std::min(hands / 6, 1.0));
    const double dt = types::elapsed_seconds(score_stamp_, now);
    // Two seconds close about 63 % of the gap: from 0 toward 100 the score reaches 63.
    score_ += (target - score_) * (1 - std::exp(-dt / kScoreTau));
    score_stamp_ = now;
  }
  level_ = settle_level(level_, score_);
  // Forced calm covers the level without resetting it, so the mood then returns at whatever level
  // the score has reached.
  const Mood mood = now < calm_until_ ? Mood::Calm : static_cast<Mood>(level_);
  return {mood, score_};
}

}  // namespace showdirector::energy
