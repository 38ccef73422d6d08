/*
 * Checks actions before they go out. pass drops, trims or edits an action by its type, using state
 * that other calls leave behind: confirm records the double presses that blackout and stop-all
 * need, note_chat records who opted out, and allow_flashes remembers recent bursts. Words are
 * compared by stem in lower case.
 */
#include "showdirector/safety.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/text.hpp"

namespace showdirector::safety {
namespace {

constexpr std::array<std::string_view, 8> kBlockedStems = {"fuck", "shit", "cunt", "bitch",
                                                           "whore", "slut", "nazi", "kys"};
constexpr unsigned kFlashesPerSecond = 3;
constexpr Time kStrobeWindow = types::seconds(1);
constexpr Time kConfirmWindow = types::seconds(3);
constexpr std::string_view kOptOut = "!nostory";

}  // namespace

// Needs two presses at most 3 s apart. A late press counts as a new first one: with presses at 0,
// 4 and 6 s, the last confirms. Clearing first_press makes a third press start over.
bool Gate::Confirmation::press(Time now) {
  if (first_press && types::elapsed(*first_press, now) <= kConfirmWindow) {
    first_press.reset();
    confirmed = true;
    return true;
  }
  first_press = now;
  return false;
}

// Reading the confirmation spends it, so one double press lets one action through.
bool Gate::Confirmation::use() { return std::exchange(confirmed, false); }

// Grants what the last second leaves of 3 flashes. Asking for 6 at 0 s gets 3, at 0.5 s nothing,
// and at 1 s 3 again, because the first burst has just left the window.
std::optional<std::uint8_t> Gate::allow_flashes(std::uint8_t asked, Time now) {
  while (!strobes_.empty() && strobes_.front().at + kStrobeWindow <= now) strobes_.pop_front();
  unsigned used = 0;
  for (const Strobe& strobe : strobes_) used += strobe.flashes;
  // Tested first because the unsigned subtraction would wrap.
  const unsigned allowed = used > kFlashesPerSecond ? 0 : kFlashesPerSecond - used;
  const auto flashes = static_cast<std::uint8_t>(std::min<unsigned>(allowed, asked));
  if (flashes == 0) return std::nullopt;
  strobes_.push_back({now, flashes});
  return flashes;
}

std::optional<Action> Gate::pass(Action action, Time now) {
  using types::CueLook;
  if (auto* cue = std::get_if<types::action::Cue>(&action)) {
    if (cue->look == CueLook::StrobeBurst) {
      const std::optional<std::uint8_t> flashes = allow_flashes(cue->arg, now);
      if (!flashes) return std::nullopt;
      // The cue goes out with the granted count, which may be lower than the one asked for.
      cue->arg = *flashes;
    } else if (cue->look == CueLook::Blackout && !blackout_.use()) {
      return std::nullopt;
    }
  } else if (std::holds_alternative<types::action::StopAll>(action)) {
    if (!stopall_.use()) return std::nullopt;
  } else if (auto* card = std::get_if<types::action::Card>(&action)) {
    card->text = mask(card->text);
  } else if (auto* video = std::get_if<types::action::Video>(&action)) {
    // An opted-out user loses the whole video; an opted-out author below loses only the quote.
    if (opted_out(video->user)) return std::nullopt;
    std::erase_if(video->quotes,
                  [&](const types::Quote& quote) { return opted_out(quote.user) || !is_clean(quote.text); });
  }
  return action;
}

// Other keys need no second press and give true at once.
bool Gate::confirm(DeckKey key, Time now) {
  switch (key.code) {
    case DeckKey::Blackout: return blackout_.press(now);
    case DeckKey::StopAll: return stopall_.press(now);
    default: return true;
  }
}

// Matches the start of the trimmed, lowered message, so " !NoStory please" counts too.
bool Gate::note_chat(std::string_view user, std::string_view text) {
  if (!base::lowercase_unicode(base::trim_unicode(text)).starts_with(kOptOut)) return false;
  nostory_.emplace(user);
  return true;
}

// Matches only at the start of a word, which must already be in lower case.
bool Gate::blocked(std::string_view lowered_word) {
  return std::ranges::any_of(kBlockedStems, [&](std::string_view stem) { return lowered_word.starts_with(stem); });
}

bool Gate::is_clean(std::string_view text) {
  return std::ranges::none_of(base::unicode_words(text),
                              [](std::string_view word) { return blocked(base::lowercase_unicode(word)); });
}

// Stars out a whole word when it starts with a stem, one star per character rather than per byte.
// For a four-letter hit at byte 2, it copies bytes 0 and 1, adds four stars and goes on from byte
// 6.
std::string Gate::mask(std::string_view text) {
  std::string masked;
  std::size_t copied = 0;  // bytes of text already handled
  // Splits the original text, not a lowered copy: the offsets below come from the word's place in
  // text, and lowering may change byte lengths.
  for (std::string_view word : base::unicode_words(text)) {
    if (!blocked(base::lowercase_unicode(word))) continue;
    const auto start = static_cast<std::size_t>(word.data() - text.data());
    masked.append(text.substr(copied, start - copied));
    masked.append(base::scalar_count(word), '*');
    copied = start + word.size();
  }
  masked.append(text.substr(copied));
  return masked;
}

}  // namespace showdirector::safety
