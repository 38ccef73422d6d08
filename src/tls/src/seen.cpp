#include "tls/seen.hpp"

#include <algorithm>

namespace tls::flow {
namespace {

// A saturating sum, so a camera that reports absurd counts cannot wrap.
std::uint64_t plus(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

std::uint64_t total(std::span<const ReaderSample> samples) {
  std::uint64_t sum = 0;
  for (const auto& sample : samples) sum = plus(sum, sample.frames);
  return sum;
}

std::uint64_t gain(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

}  // namespace

Seen seen(std::span<const ReaderSample> before, std::span<const ReaderSample> after) {
  Seen result;
  for (const auto& sample : after) {
    if (result.readers != UINT32_MAX) ++result.readers;
    const auto same = std::ranges::find_if(before, [&](const ReaderSample& earlier) {
      return sample.id && earlier.id == sample.id;
    });
    result.framesDelta = plus(result.framesDelta, gain(sample.frames, same == before.end() ? 0 : same->frames));
  }
  const bool without_ids = std::ranges::none_of(after, [](const ReaderSample& sample) { return sample.id.has_value(); });
  if (!after.empty() && without_ids) result.framesDelta = gain(total(after), total(before));
  return result;
}

}  // namespace tls::flow
