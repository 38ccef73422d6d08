#pragma once
// Which caption words are on screen and since when. Words keep the time they
// first appeared while their text stays the same; new and edited words come
// in 30 ms apart; after a pause long enough to fade them out, the words on
// screen are put away for good and do not come back while they stay in the
// caption lines. Not thread-safe: its owner guards it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace caption_render {

// A word as the caption lines give it.
struct WordIn {
  std::string_view text;
  std::uint64_t id = 0;
};

// A word on screen.
struct Shown {
  std::string text;
  std::uint64_t id = 0;
  std::uint64_t at = 0;  // microseconds on the caller's clock: first shown
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Words are drawn for this long after the last new word, then fade out.
inline constexpr std::uint64_t kStillUs = 5'000'000;
inline constexpr std::uint64_t kFadeUs = 600'000;

struct CaptionView {
  std::vector<Shown> spoken;
  std::vector<Shown> translated;
  std::vector<std::uint64_t> gone_spoken;
  std::vector<std::uint64_t> gone_translated;

  void update(std::span<const WordIn> spoken_in, std::span<const WordIn> translated_in, std::uint64_t now_us);

  bool empty() const { return spoken.empty() && translated.empty(); }
  // How long no word has come in at `now_us` (0 when the latest is later).
  std::uint64_t idle(std::uint64_t now_us) const;
};

}  // namespace caption_render
