#pragma once
// Chooses the stinger clip that covers a transition: one that suits the
// reason, matches the show's mood and the preferred style, whose length suits
// the transition time and that did not play recently; among the best matches
// a seeded generator decides, so the same seed and calls give the same clips.
// Clips are their indices in the header list.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "show_trans/clip/header.hpp"
#include "show_trans/picker/random.hpp"
#include "show_trans/reason.hpp"

namespace show_trans::picker {

// How long `frames` frames last at 60 a second, rounded as the player rounds.
std::uint32_t duration_ms(std::uint32_t frames);

// Every leading "mood:" removed, then ASCII lower case: "mood:mood:Calm" is
// "calm" (the prefix itself is matched as written).
std::string normalise_mood(std::string_view mood);

struct Pick {
  std::size_t clip = 0;
  std::uint32_t cover_ms = 0;
  bool repeat_forced = false;  // every fitting clip played recently: one of them again
  friend bool operator==(const Pick&, const Pick&) = default;
};

struct Draw {
  std::size_t clip = 0;
  bool repeat_forced = false;
  friend bool operator==(const Draw&, const Draw&) = default;
};

class Picker {
 public:
  // `style` is matched byte for byte after ASCII lower-casing.
  Picker(std::vector<clip::Header> headers, std::uint64_t seed, std::string_view style);

  // The clip to play now, recorded as used. A clip peeked for this reason
  // comes first while it is still allowed, whatever the mood is now.
  std::optional<Pick> pick(TransitionReason reason, std::string_view mood, std::uint32_t ms);

  // The clip `pick` would most likely take for this reason, at the reason's
  // usual transition time; records nothing as used.
  std::optional<std::size_t> peek(TransitionReason reason, std::string_view mood);

  // The selection itself, shared by `pick` and `peek`; advances the generator
  // once per choice among candidates.
  std::optional<Draw> draw(TransitionReason reason, std::string_view mood, std::uint32_t ms);

  // The clip is among the newest `window` clips of its kind (for accent clips
  // the window is at most one less than their count, at most 5).
  bool blocked(std::size_t clip, std::size_t window) const;

 private:
  struct Peeked {
    std::size_t clip = 0;
    std::string mood;  // normalised
  };

  bool fits(std::size_t clip, std::uint32_t ms) const;
  bool suits(std::size_t clip, TransitionReason reason) const;
  std::size_t choose(std::vector<std::size_t>& candidates, std::uint32_t ms);
  std::optional<std::size_t> forced_repeat(TransitionReason reason, std::uint32_t ms) const;
  void record(std::size_t clip);

  std::vector<clip::Header> headers_;
  std::string style_;
  std::deque<std::size_t> recent_plain_;   // oldest first
  std::deque<std::size_t> recent_accent_;  // oldest first
  std::array<std::optional<Peeked>, 4> peeked_;
  std::size_t accent_window_ = 0;
  Xorshift64Star rng_;
};

}  // namespace show_trans::picker
