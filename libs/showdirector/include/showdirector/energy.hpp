#pragma once
// How lively the stream is: one score from 0 to 100 mixed from five inputs,
// and the show's mood derived from it with hysteresis.
#include <cstdint>

#include "showdirector/types.hpp"

namespace showdirector::energy {

using types::Mood;
using types::Time;

// The mood level after `level` (0 calm .. 3 takeover) meets `score`: up at 30,
// 60 and 85, down only 5 below the level's own threshold, several steps at once.
std::uint8_t settle_level(std::uint8_t level, double score);

// Plain value owned by the director; every time comes in as an argument.
class Energy {
 public:
  struct Reading {
    Mood mood = Mood::Calm;
    double score = 0;
  };

  // Inputs. Each sum decays with time constant 10 s before it grows.
  void add_chat(double amount, Time now);  // 0.5 per share, 1 per counted chat line
  void add_gifts(double value, Time now);  // coins × count
  void add_likes(double count, Time now);
  // The last beat's strength, clamped to 0..1; it fades with time constant 4 s.
  void set_beat(double strength, Time now);
  // The last hands level; not above 0 (or NaN) reads as 0. It fades with time constant 1 s.
  void set_hands(double level, Time now);
  // The mood reads calm for 60 s from now, whatever the score.
  void force_calm(Time now);

  // Advances the sums and the 2-s smoothed score to now and moves the mood level.
  Reading update(Time now);

 private:
  types::Decaying chat_, gifts_, likes_, beat_, hands_;
  double score_ = 0;
  Time score_stamp_ = 0;  // when the score was last smoothed
  std::uint8_t level_ = 0;
  Time calm_until_ = 0;
};

}  // namespace showdirector::energy
