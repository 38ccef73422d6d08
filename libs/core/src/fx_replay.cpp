/*
 * Lays out a plan of effect runs phrase by phrase from bar 0, with seeded hashes for its draws, so
 * the same record and seed give the same plan. For each phrase it settles an end bar, a density
 * kind and a set of channels, places their runs, then tries to fill gaps every few bars. Each
 * channel's cooldown and last end, and the totals of sparse and dense bars, carry over and steer
 * the next phrase. extend must have reached a bar before prefix can return the phrases and runs up
 * to it.
 */
#include "fx_replay.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "core/splitmix.hpp"

namespace core::fx_channels {

namespace {

// The three heavy channels a big phrase fires together.
constexpr std::array kBigChannels{Channel::ModelOff, Channel::InnerBurst, Channel::SpaceGlitch};

constexpr std::uint32_t kLongestPhrase = 16;
constexpr std::uint32_t kShortPhrase = 8;  // kinds 0 and 2
constexpr std::uint32_t kFillStep = 4;
constexpr std::uint32_t kFreshnessBars = 32;

std::uint64_t plan_hash(std::uint64_t seed, std::uint64_t record_seed) {
  return keyed_hash(seed, record_seed ^ 0xC4A7D1E5ull);
}

// low + (high − low) · the draw of key `key` under the run hash `h`.
float drawn(std::uint64_t h, std::uint64_t key, const std::array<float, 2>& range) {
  return range[0] + unit_float(splitmix64(keyed_hash(h, key))) * (range[1] - range[0]);
}

}  // namespace

void ChannelList::erase(Channel channel) {
  const auto at = std::find(items_.begin(), items_.begin() + size_, channel);
  if (at == items_.begin() + size_) return;
  std::copy(at + 1, items_.begin() + size_, at);
  --size_;
}

bool ChannelList::contains(Channel channel) const { return std::find(begin(), end(), channel) != end(); }

void ChannelList::sort() { std::sort(items_.begin(), items_.begin() + size_); }

bool operator==(const ChannelList& a, const ChannelList& b) { return std::ranges::equal(a, b); }

Replay::Replay(const Channels& channels, std::uint64_t seed) {
  for (const Channel channel : channels.list) {
    // push_back does not check for room, so a channel listed twice must not enter twice.
    if (active_.contains(channel)) continue;
    cfg_[number(channel)] = channels.cfg(channel);
    if (cfg_[number(channel)].weight > 0.0f) active_.push_back(channel);
  }
  for (const std::uint32_t length : channels.bars)
    if (length != 0) lengths_.push_back(length);
  hash_ = plan_hash(seed, channels.seed);
  d0_ = std::clamp(channels.density[0], 0.0f, 1.0f);
  d1_ = std::clamp(channels.density[1], 0.0f, 1.0f);
  fill_chance_ = channels.fill_chance;
  big_chance_ = channels.big_chance;
  big_min_ = std::max<std::uint64_t>(channels.big_bars[0], kShortPhrase);
  // The + 1 makes the upper limit reachable: limits of 16 and 24 give a span of 9 and a first big
  // bar from 16 to 24. An upper limit at or below the minimum gives a span of 1.
  big_span_ = (channels.big_bars[1] > big_min_ ? channels.big_bars[1] - big_min_ : 0) + 1;
  next_big_ = big_min_ + keyed_hash(hash_, 0xB16) % big_span_;
}

void Replay::extend(std::uint32_t until) {
  // next_phrase takes a remainder by the number of lengths, so an empty list must stop here.
  if (active_.empty() || lengths_.empty()) return;
  while (plan_.phrases.empty() || bar_ <= until) next_phrase();
}

PlanView Replay::prefix(std::uint32_t until) const {
  const auto& phrases = plan_.phrases;
  // Finds the phrase that ends after until: with ends 8, 16 and 24, bar 8 belongs to the second,
  // so two phrases are returned. The spans point into plan_, and a later extend may move its
  // storage.
  const auto last = std::ranges::upper_bound(phrases, until, {}, &Phrase::end);
  const auto count = static_cast<std::size_t>(last - phrases.begin()) + (last == phrases.end() ? 0 : 1);
  if (count == 0) return {};
  return {std::span(phrases).first(count), std::span(plan_.runs).first(runs_through_[count - 1])};
}

std::uint8_t Replay::kind_at(std::uint64_t j, std::uint32_t b, float q) const {
  const std::uint8_t previous = plan_.phrases.empty() ? 1 : plan_.phrases.back().kind;
  const float r = unit_float(keyed_hash(j, 2));
  const auto k0 = static_cast<float>(sparse_bars_);
  const auto k2 = static_cast<float>(dense_bars_);
  // Bars of each kind are steered towards shares of q. With d1_ at 0.25 and q at 32 the aim is 8
  // dense bars; with none so far, 8 > 0 + 6 forces a dense phrase. Kind 2 never follows kind 2.
  if (previous != 2 && b > 3 && d1_ * q > k2 + 6.0f) return 2;
  if (r < d0_) return k0 > d0_ * q + 4.0f ? 1 : 0;
  if (d0_ * q > k0 + 8.0f) return 0;
  if (previous == 2 || r < 1.0f - d1_) return 1;
  return k2 > d1_ * q + 4.0f ? 1 : 2;
}

float Replay::pick_weight(Channel channel, std::uint32_t at) const {
  const Book& book = books_[number(channel)];
  // A channel that ended 16 bars ago has freshness 0.5 and so counts for 1.5 times its own weight;
  // from 64 bars on it stays at 3 times.
  const float freshness =
      book.last_end ? std::min(static_cast<float>(at > *book.last_end ? at - *book.last_end : 0) / kFreshnessBars, 2.0f)
                    : freshness_before_first_run(channel);
  return (freshness + 1.0f) * cfg_[number(channel)].weight;
}

std::optional<Channel> Replay::weighted_pick(const ChannelList& from, std::uint32_t at, std::uint64_t draw) const {
  float total = 0.0f;
  for (const Channel channel : from) total += pick_weight(channel, at);
  // Written this way round so that a total that is not a number is refused as well; an empty list
  // gives 0 and also stops here, before end() - 1 is read.
  if (!(total > 0.0f)) return std::nullopt;
  float a = unit_float(draw) * total;
  for (const Channel channel : from) {
    a -= pick_weight(channel, at);
    if (a < 0.0f) return channel;
  }
  return *(from.end() - 1);
}

void Replay::place_run(Channel channel, std::uint32_t start, std::uint32_t end) {
  const ChannelCfg& s = cfg_[number(channel)];
  Book& book = books_[number(channel)];
  const std::uint32_t n = book.runs++;
  const std::uint64_t h = keyed_hash(keyed_hash(hash_, number(channel) + 1000), n);
  // Relies on run_max being at least run_min. With 2 and 5 the remainder by 4 gives 2 to 5 bars;
  // the run is then cut at the given end.
  std::uint32_t length = s.run_min + static_cast<std::uint32_t>(h % (s.run_max - s.run_min + 1));
  length = std::max(std::min(length, end - start), std::uint32_t{1});
  const std::uint32_t run_end = start + length;
  // A cooldown that would pass the top of the bar range keeps the channel
  // from ever starting again, instead of wrapping round to bar 0.
  const std::uint64_t cooldown = s.cooldown_min + (h >> 7) % (std::uint64_t{s.cooldown_max} - s.cooldown_min + 1);
  book.ready = base::saturate_cast<std::uint32_t>(run_end + cooldown);
  book.last_end = run_end;
  plan_.runs.push_back(Run{
      .hash = h,
      .index = n,
      .start = start,
      .end = run_end,
      .ready = book.ready,
      .intensity = std::fmax(0.0f, drawn(h, 1, s.intensity)),
      .size = std::fmax(0.0f, drawn(h, 2, s.size)),
      .speed = std::fmax(0.1f, drawn(h, 3, s.speed)),
      .channel = channel,
  });
}

void Replay::next_phrase() {
  const std::uint32_t b = bar_;
  const std::uint64_t j = keyed_hash(hash_, phrase_index_);
  const std::uint64_t length = lengths_[keyed_hash(j, 1) % lengths_.size()];
  // The end is the next multiple of the length, at most 16 bars on: from bar 10 a length of 8
  // gives 16, and a length of 32 gives 26 instead of 32.
  const auto q = static_cast<std::uint32_t>(std::min<std::uint64_t>(b + kLongestPhrase, (b / length + 1) * length));

  ChannelList eligible;
  bool fresh = false;
  for (const Channel channel : active_) {
    const Book& book = books_[number(channel)];
    if (book.ready > b) continue;
    eligible.push_back(channel);
    fresh = fresh || !book.last_end;
  }

  std::uint8_t kind = kind_at(j, b, static_cast<float>(q));
  std::uint32_t end = q;
  std::size_t wanted = 2;
  if (kind != 1) {
    end = std::min(q, b + kShortPhrase);
    wanted = kind == 2 ? 3 + (keyed_hash(j, 3) & 1) : (fresh || unit_float(keyed_hash(j, 3)) < 0.6f) ? 1 : 0;
  }
  // Holds back one channel when several are active: with three active, a wish for 4 becomes 2.
  wanted = std::min({wanted, std::max<std::size_t>(active_.size() - 1, 1), eligible.size()});

  const std::uint8_t previous = plan_.phrases.empty() ? 1 : plan_.phrases.back().kind;
  ChannelList picks;
  if (previous != 2 && std::ranges::all_of(kBigChannels, [&](Channel c) { return eligible.contains(c); }) &&
      b >= next_big_ && unit_float(keyed_hash(j, 5)) < big_chance_) {
    end = std::min(q, b + kShortPhrase);
    for (const Channel channel : kBigChannels) {
      picks.push_back(channel);
      eligible.erase(channel);
    }
    next_big_ = b + big_min_ + keyed_hash(j, 6) % big_span_;
    // Counted as dense from here on, so the next phrase can be neither dense nor big.
    kind = 2;
  } else if (kind == 0 && wanted == 1 && !fresh && eligible.contains(Channel::Grid) &&
             unit_float(keyed_hash(j, 8)) < 0.5f) {
    picks.push_back(Channel::Grid);
  } else {
    for (std::size_t k = 0; k < wanted && !eligible.empty(); ++k) {
      const auto pick = weighted_pick(eligible, b, keyed_hash(j, k + 10));
      if (!pick) continue;
      picks.push_back(*pick);
      eligible.erase(*pick);
    }
  }

  // Never the same channels twice in a row while others could play.
  picks.sort();
  // Both lists are sorted, so equal means the same set whatever the order of picking.
  if (!picks.empty() && !plan_.phrases.empty() && std::ranges::equal(picks, plan_.phrases.back().channels) &&
      !eligible.empty()) {
    if (const auto other = weighted_pick(eligible, b, keyed_hash(j, 40))) {
      picks.back() = *other;
      picks.sort();
    }
  }

  // Must come before fill, which looks at the runs in plan_ to see what covers each step.
  for (const Channel channel : picks) place_run(channel, b, end);
  fill(j, b, end, kind);

  if (kind == 0) sparse_bars_ += end - b;
  if (kind == 2) dense_bars_ += end - b;
  plan_.phrases.push_back(Phrase{{picks.begin(), picks.end()}, b, end, kind});
  runs_through_.push_back(plan_.runs.size());
  bar_ = end;
  ++phrase_index_;
}

void Replay::fill(std::uint64_t j, std::uint32_t start, std::uint32_t end, std::uint8_t kind) {
  // A sparse phrase is filled only where nothing plays; in the others a single covering run still
  // allows a fill at 0.4 of the chance, and two or more allow none.
  const std::size_t limit = kind == 0 ? 1 : kind == 1 ? 2 : 4;
  for (std::uint32_t f = start + kFillStep; f < end; f += kFillStep) {
    // Runs start in placement order and none lasts longer than kLongestRun:
    // only the last few can still cover f.
    std::size_t covering = 0;
    ChannelList running;
    for (auto run = plan_.runs.rbegin(); run != plan_.runs.rend() && run->start + kLongestRun > f; ++run) {
      if (run->end <= f) continue;
      if (!running.contains(run->channel)) running.push_back(run->channel);
      if (run->start <= f) ++covering;
    }
    const float chance = covering >= limit ? 0.0f
                         : covering == 0   ? fill_chance_
                         : covering == 1   ? 0.4f * fill_chance_
                                           : 0.0f;
    if (!(chance > unit_float(keyed_hash(j, std::uint64_t{f} + 100)))) continue;
    ChannelList candidates;
    for (const Channel channel : active_)
      if (books_[number(channel)].ready <= f && !running.contains(channel)) candidates.push_back(channel);
    if (const auto pick = weighted_pick(candidates, f, keyed_hash(j, std::uint64_t{f} + 200))) place_run(*pick, f, end);
  }
}

}  // namespace core::fx_channels
