/*
 * Chooses which clip covers a transition, by reason, mood, style and length, while avoiding clips
 * played recently. Accent clips and plain clips have separate histories and serve separate kinds
 * of reasons. peek draws a clip ahead of time and remembers it per reason; pick uses that clip if
 * it still qualifies, draws a new one otherwise, and records the choice. Draws come from a seeded
 * generator, so peek as well as pick can change later results.
 */
#include "show_trans/picker/picker.hpp"

#include <algorithm>
#include <utility>

#include "base/text.hpp"

namespace show_trans::picker {
namespace {

constexpr std::size_t kRecentLength = 10;
constexpr std::size_t kMaxAccentWindow = 5;
// Candidates up to this much farther from the wanted length than the closest
// one share the draw.
constexpr std::uint32_t kRunMs = 100;
// What `peek` assumes the next transition of each reason lasts.
constexpr std::array<std::uint32_t, 4> kDefaultMs = {500, 1100, 300, 400};
// Each filter level is tried with the wide window first, then the narrow one.
constexpr std::array<std::size_t, 2> kWindows = {10, 5};
constexpr std::size_t kPeekWindow = 5;

// The value indexes kDefaultMs and peeked_, so the order of the enum's reasons has to match those
// tables.
std::size_t index_of(TransitionReason reason) { return static_cast<std::size_t>(reason); }

bool contains(const std::vector<TransitionReason>& reasons, TransitionReason reason) {
  return std::ranges::find(reasons, reason) != reasons.end();
}

std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

std::uint32_t duration_ms(std::uint32_t frames) {
  // 28, not 30: the rounding every duration of the player uses.
  return static_cast<std::uint32_t>((std::uint64_t{frames} * 1000 + 28) / 60);
}

std::string normalise_mood(std::string_view mood) {
  constexpr std::string_view kPrefix = "mood:";
  while (mood.starts_with(kPrefix)) mood.remove_prefix(kPrefix.size());
  return base::ascii_lowercase(mood);
}

Picker::Picker(std::vector<clip::Header> headers, std::uint64_t seed, std::string_view style)
    : headers_(std::move(headers)), style_(base::ascii_lowercase(style)), rng_(seed) {
  // Compared once per clip and filter pass: normalised here, once.
  for (clip::Header& header : headers_)
    for (std::string& mood : header.mood) mood = normalise_mood(mood);
  const auto accents = static_cast<std::size_t>(
      std::ranges::count_if(headers_, [](const clip::Header& h) { return h.accent; }));
  // One less than the number of accent clips, so the history alone cannot block them all: with 3
  // accents, the last 2 are blocked. With none the window is 0, without going below zero.
  accent_window_ = std::min(accents == 0 ? 0 : accents - 1, kMaxAccentWindow);
}

bool Picker::fits(std::size_t clip, std::uint32_t ms) const {
  // A clip may run at most one and a half times the transition.
  return 2 * std::uint64_t{duration_ms(headers_[clip].frames)} <= 3 * std::uint64_t{ms};
}

bool Picker::suits(std::size_t clip, TransitionReason reason) const {
  return headers_[clip].accent == is_accent_reason(reason);
}

bool Picker::blocked(std::size_t clip, std::size_t window) const {
  const bool accent = headers_[clip].accent;
  const auto& recent = accent ? recent_accent_ : recent_plain_;
  // The accent window is at most 5, so the wide and the narrow pass in draw are the same for
  // accent clips.
  if (accent) window = std::min(window, accent_window_);
  // Newest clips are at the back; the clamp keeps the search from starting before the front of a
  // short history.
  const std::size_t newest = std::min(window, recent.size());
  return std::find(recent.end() - static_cast<std::ptrdiff_t>(newest), recent.end(), clip) != recent.end();
}

std::optional<Draw> Picker::draw(TransitionReason reason, std::string_view mood, std::uint32_t ms) {
  const std::string wanted_mood = normalise_mood(mood);
  const auto has_reason = [&](std::size_t c) { return contains(headers_[c].reasons, reason); };
  const auto mood_ok = [&](std::size_t c) {
    return std::ranges::find(headers_[c].mood, wanted_mood) != headers_[c].mood.end();
  };
  const auto style_ok = [&](std::size_t c) { return headers_[c].style == style_; };
  // From the closest match down to any clip at all.
  const auto at_level = [&](int level, std::size_t c) {
    switch (level) {
      case 0: return has_reason(c) && mood_ok(c) && style_ok(c);
      case 1: return has_reason(c) && style_ok(c);
      case 2: return has_reason(c) && mood_ok(c);
      case 3: return has_reason(c);
      case 4: return style_ok(c);
      default: return true;
    }
  };
  constexpr int kLevels = 6;

  std::vector<std::size_t> candidates;
  for (int level = 0; level < kLevels; ++level) {
    for (std::size_t window : kWindows) {
      candidates.clear();
      // Kind and length are required at every level; just reason, mood and style are relaxed. The
      // narrow window is tried before a level is given up, so a closer match played 6 to 10 clips
      // ago beats a looser one.
      for (std::size_t c = 0; c < headers_.size(); ++c)
        if (suits(c, reason) && fits(c, ms) && at_level(level, c) && !blocked(c, window)) candidates.push_back(c);
      if (!candidates.empty()) return Draw{choose(candidates, ms), false};
    }
  }
  if (const auto repeat = forced_repeat(reason, ms)) return Draw{*repeat, true};
  return std::nullopt;
}

// Needs at least one candidate and reorders the list. The clip's index breaks ties, so equal seeds
// and calls give equal draws.
std::size_t Picker::choose(std::vector<std::size_t>& candidates, std::uint32_t ms) {
  const auto key = [&](std::size_t c) { return std::pair{distance(duration_ms(headers_[c].frames), ms), c}; };
  std::ranges::stable_sort(candidates, {}, key);
  // For a wanted 500 ms, clips of 480, 560 and 700 ms are 20, 60 and 200 away. The limit is 120,
  // so the first two share the draw.
  const std::uint64_t limit = std::uint64_t{key(candidates.front()).first} + kRunMs;
  const auto run = static_cast<std::size_t>(std::ranges::count_if(candidates, [&](std::size_t c) { return key(c).first <= limit; }));
  return candidates[rng_.next() % run];
}

std::optional<std::size_t> Picker::forced_repeat(TransitionReason reason, std::uint32_t ms) const {
  // Cuts must be covered if at all possible: rather a recent clip than none.
  // Decorative stingers are simply skipped.
  if (is_accent_reason(reason)) return std::nullopt;
  // The history runs from oldest to newest, so the clip heard longest ago is repeated, first among
  // those made for this reason, then among all that fit.
  for (std::size_t c : recent_plain_)
    if (fits(c, ms) && contains(headers_[c].reasons, reason)) return c;
  for (std::size_t c : recent_plain_)
    if (fits(c, ms)) return c;
  return std::nullopt;
}

void Picker::record(std::size_t clip) {
  auto& recent = headers_[clip].accent ? recent_accent_ : recent_plain_;
  // A replayed clip moves to the back instead of appearing twice, so each entry of the history is
  // a different clip.
  std::erase(recent, clip);
  recent.push_back(clip);
  while (recent.size() > kRecentLength) recent.pop_front();
}

std::optional<Pick> Picker::pick(TransitionReason reason, std::string_view mood, std::uint32_t ms) {
  std::optional<Draw> chosen;
  // The remembered clip is taken out even if it is then refused, so it serves one pick at most.
  if (auto peeked = std::exchange(peeked_[index_of(reason)], std::nullopt)) {
    const std::size_t c = peeked->clip;
    // Checked again, since other picks may have played the clip meanwhile and peek had assumed a
    // default length rather than the real one.
    if (!blocked(c, kPeekWindow) && suits(c, reason) && fits(c, ms)) chosen = Draw{c, false};
  }
  if (!chosen) chosen = draw(reason, mood, ms);
  if (!chosen) return std::nullopt;
  record(chosen->clip);
  return Pick{chosen->clip, headers_[chosen->clip].cover_ms, chosen->repeat_forced};
}

std::optional<std::size_t> Picker::peek(TransitionReason reason, std::string_view mood) {
  std::string wanted_mood = normalise_mood(mood);
  auto& peeked = peeked_[index_of(reason)];
  // Repeated peeks return the same clip without a new draw until the mood changes or the clip has
  // been played recently.
  if (peeked && peeked->mood == wanted_mood && !blocked(peeked->clip, kPeekWindow)) return peeked->clip;
  const auto drawn = draw(reason, wanted_mood, kDefaultMs[index_of(reason)]);
  if (!drawn) return std::nullopt;
  peeked = Peeked{drawn->clip, std::move(wanted_mood)};
  return drawn->clip;
}

}  // namespace show_trans::picker
