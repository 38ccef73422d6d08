/*
 * Keeps the words on screen in step with the incoming lines and remembers when each one appears.
 * An update first puts away both lines if they have been still through the whole fade, then
 * refreshes each line against its list of put-away ids. That order stops faded words from
 * returning in the same update.
 */
#include "caption_render/view.hpp"

#include <algorithm>

namespace caption_render {
namespace {

constexpr std::uint64_t kStepUs = 30'000;
constexpr std::uint64_t kMostLateUs = 90'000;

bool among(std::span<const WordIn> words, std::uint64_t id) {
  return std::ranges::any_of(words, [id](const WordIn& word) { return word.id == id; });
}

void put_away(std::vector<Shown>& shown, std::vector<std::uint64_t>& gone) {
  for (const Shown& word : shown) gone.push_back(word.id);
  shown.clear();
}

void refresh(std::vector<Shown>& shown, std::vector<std::uint64_t>& gone, std::span<const WordIn> words,
             std::uint64_t now) {
  // An id is remembered only while its word stays in the input, so the list cannot outgrow the
  // line and a word that returns later shows again.
  std::erase_if(gone, [words](std::uint64_t id) { return !among(words, id); });
  std::vector<Shown> next;
  next.reserve(words.size());
  std::uint64_t fresh = 0;
  for (const WordIn& word : words) {
    if (std::ranges::find(gone, word.id) != gone.end()) continue;
    const auto old = std::ranges::find(shown, word.id, &Shown::id);
    if (old != shown.end() && old->text == word.text) {
      next.push_back(*old);
      continue;
    }
    // New words are staggered: the third starts 60 ms after now, the fourth and later ones 90 ms.
    next.push_back({std::string(word.text), word.id, now + std::min(fresh * kStepUs, kMostLateUs)});
    ++fresh;
  }
  shown = std::move(next);
}

}  // namespace

std::uint64_t CaptionView::idle(std::uint64_t now_us) const {
  std::uint64_t latest = 0;
  for (const auto* list : {&spoken, &translated})
    for (const Shown& word : *list) latest = std::max(latest, word.at);
  return now_us > latest ? now_us - latest : 0;
}

void CaptionView::update(std::span<const WordIn> spoken_in, std::span<const WordIn> translated_in,
                         std::uint64_t now_us) {
  if (!empty() && idle(now_us) >= kStillUs + kFadeUs) {
    put_away(spoken, gone_spoken);
    put_away(translated, gone_translated);
  }
  refresh(spoken, gone_spoken, spoken_in, now_us);
  refresh(translated, gone_translated, translated_in, now_us);
}

}  // namespace caption_render
