// The dance-move picker.
#include "core/dance_pick.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"

namespace core::dance_pick {

namespace {

// 24 bits drawn from the seed and the phrase number.
float draw(std::uint64_t seed, std::uint64_t phrase) {
  const std::uint64_t a = splitmix64(seed ^ 0xDA7CC11B00000000ull);
  const std::uint64_t b = keyed_hash(a, phrase);
  const std::uint64_t c = splitmix64(b);
  // The top 24 bits, which a float holds exactly.
  return static_cast<float>(c >> 40);
}

// The squared weights, `prev` left out when given.
std::vector<float> weights(std::span<const scene::DanceClip> clips, std::size_t prev) {
  // Holds at least one entry, so `pick` has something to draw from when there are no clips and
  // then returns 0.
  std::vector<float> w(std::max<std::size_t>(clips.size(), 1), 0.0f);
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const float m = clips[i].moves;
    const float kept = std::isnan(m) || m < 0.0f ? 0.0f : m;
    // Squaring widens the gaps: moves of 3 and 1 weigh 9 to 1.
    w[i] = kept * kept;
  }
  if (prev < w.size()) w[prev] = 0.0f;
  return w;
}

float sum(const std::vector<float>& w) {
  float total = 0.0f;
  for (const float x : w) total += x;
  return total;
}

}  // namespace

std::size_t pick(std::span<const scene::DanceClip> clips, std::uint64_t seed, std::uint64_t phrase,
                 std::size_t prev) {
  // The previous clip is barred only when there is another to take its place. If that leaves no
  // weight, it is let back in; if there is still none, all clips weigh the same.
  std::vector<float> w = weights(clips, clips.size() >= 2 ? prev : kNoClip);
  float total = sum(w);
  if (!(total > 0.0f)) {
    w = weights(clips, kNoClip);
    total = sum(w);
  }
  if (!(total > 0.0f)) {
    std::fill(w.begin(), w.end(), 1.0f);
    total = sum(w);
  }
  // Walks the weights until the scaled draw is used up. With weights 9 and 1, a draw of 0.5 gives
  // 5 and falls in clip 0, while 0.95 gives 9.5, leaves 0.5 after clip 0 and falls in clip 1.
  float r = draw(seed, phrase) * 0x1p-24f * total;
  for (std::size_t i = 0; i < w.size(); ++i) {
    r -= w[i];
    if (r < 0.0f) return i;
  }
  // Rounding (or an infinite weight) left r at or above 0.
  for (std::size_t i = w.size(); i-- > 0;)
    if (w[i] > 0.0f) return i;
  return 0;
}

MoveChoice move_on(const scene::Moves& moves, float beats, float bars) {
  const float phrase_bars = moves.phrase_bars == 0 ? 1.0f : static_cast<float>(moves.phrase_bars);
  const float bar = std::isfinite(bars) && bars > 0.0f ? bars : 0.0f;
  float beats_per_bar = 4.0f;
  // The metre comes from the ratio of the two clocks: 30 beats over 10 bars give 3 beats a bar.
  // Without a usable ratio it stays 4.
  if (std::isfinite(beats) && bar > 0.0f) beats_per_bar = std::max(1.0f, std::round(beats / bar));

  // Each pick depends on the one before it, so the table is filled in order from phrase 0; later
  // phrases repeat it.
  std::array<std::size_t, kPhraseTable> table{};
  for (std::size_t i = 0; i < kPhraseTable; ++i)
    table[i] = pick(moves.clips, moves.seed, i, i == 0 ? kNoClip : table[i - 1]);

  const float phrases = std::floor(bar / phrase_bars);
  const auto p = base::saturate_cast<std::uint64_t>(phrases);
  MoveChoice choice;
  choice.clip = table[p % kPhraseTable];
  if (p > 0) {
    const std::size_t previous = table[(p - 1) % kPhraseTable];
    // Neighbours can still be equal, for instance where the table wraps, since its first pick
    // ignores its last. `from` then stays unset.
    if (previous != choice.clip) choice.from = previous;
  }
  // Beats since the phrase began: bar 9.5 with phrases of 4 bars is 1.5 bars in, or 6 beats at 4 a
  // bar.
  choice.beat = (bar - phrase_bars * phrases) * beats_per_bar;
  return choice;
}

}  // namespace core::dance_pick
