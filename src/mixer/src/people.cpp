/*
 * Mixes the phone lanes into one stereo block and tells how loud each lane is. take() walks the
 * lanes in order: lane 0 is written straight into the output, and the guests are added on top,
 * each at its own gain. Gains come from a GainTable, and a guest without one is thrown away
 * unheard. Levels carry a now_ms() stamp, whose age decides whether they still count.
 */
#include "mixer/people.hpp"

#include <algorithm>
#include <bit>
#include <chrono>

namespace mixer::people {
namespace {
// A guest that waits more than this is cut back to its newest audio.
constexpr std::uint64_t kBacklogSamples = 19'200;  // 200 ms
// A lane plays only once this much audio waits, so that it does not stutter.
constexpr std::uint64_t kPrimeSamples = 3'840;  // 40 ms
constexpr std::uint64_t kFreshMs = 250;
constexpr std::uint64_t kSendingMs = 2'000;
}  // namespace

void GainTable::set(std::size_t index, float gain) { cells_.at(index).store(std::bit_cast<std::uint32_t>(gain)); }

void GainTable::unset(std::size_t index) { cells_.at(index).store(kUnset); }

std::optional<float> GainTable::get(std::size_t index) const {
  const std::uint32_t bits = cells_[index].load();
  if (bits == kUnset) return std::nullopt;
  return std::bit_cast<float>(bits);
}

std::uint64_t now_ms() {
  static const auto epoch = std::chrono::steady_clock::now();
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch);
  // Starts at 1, because guest_levels reads a stamp of 0 as a lane that never got a packet.
  return static_cast<std::uint64_t>(since.count()) + 1;
}

std::array<std::optional<float>, 4> guest_levels(const Tables& tables, std::uint64_t now) {
  std::array<std::optional<float>, 4> levels;
  for (std::size_t lane = 0; lane < levels.size(); ++lane) {
    const std::uint64_t at = tables.guest_at[lane].load();
    if (at == 0) continue;
    // A stamp newer than now counts as age 0 instead of wrapping. Age 100 gives the stored level,
    // 300 gives 0.0, and 2,000 gives no level.
    const std::uint64_t age = now > at ? now - at : 0;
    if (age >= kSendingMs) continue;
    levels[lane] = age < kFreshMs ? tables.guest_level[lane].load() : 0.0f;
  }
  return levels;
}

bool PhoneBus::take(std::span<float> whole, bool skip_lane0) {
  const std::span<float> out = whole.first(std::min(whole.size(), kMaxSamples));
  const std::size_t n = out.size();
  if (n > 0 && skip_lane0) std::ranges::fill(out, 0.0f);
  bool guest_heard = false;
  std::array<float, kMaxSamples> scratch;
  for (std::size_t index = 0; index < lanes_.size(); ++index) {
    Lane& lane = lanes_[index];
    const bool guest = index > 0;
    const std::optional<float> gain = gains_.get(index);
    // A guest the switcher has not let in yet is never heard, not even later.
    if ((!guest && skip_lane0) || (guest && !gain)) {
      lane.reader.drain();
      continue;
    }
    lane.reader.trim(kBacklogSamples);
    if (!lane.primed) {
      if (lane.reader.unread() < kPrimeSamples) {
        // Lane 0 owns the first write to out, so it must clear it even while it waits, or the
        // guests would be added to old samples.
        if (!guest) std::ranges::fill(out, 0.0f);
        continue;
      }
      lane.primed = true;
    }
    const std::span<float> into = guest ? std::span<float>(scratch).first(n) : out;
    const std::size_t got = lane.reader.read(into);
    if (got < n) {
      // A short read, say 300 of 480 samples, ends in 180 zeros, and the lane must gather 40 ms
      // again before it plays on.
      std::fill(into.begin() + static_cast<std::ptrdiff_t>(got), into.end(), 0.0f);
      lane.primed = false;
    }
    if (!guest) {
      if (gain && *gain != 1.0f)
        for (float& sample : out) sample *= *gain;
      continue;
    }
    // A silent guest does not count as heard, so the caller can leave lane 0 as it is.
    if (n == 0 || *gain == 0.0f || std::ranges::all_of(into, [](float x) { return x == 0.0f; })) continue;
    for (std::size_t i = 0; i < n; ++i) out[i] += into[i] * *gain;
    guest_heard = true;
  }
  return guest_heard;
}

}  // namespace mixer::people
