/*
 * Turns received datagrams into whole messages, with a track for each kind that judges sequence
 * numbers, keeps the counters and holds unfinished messages. push opens a datagram and delivers it
 * at once if it stands alone; otherwise fragment collects the pieces and delivers when the last
 * missing one arrives. A delivered message views the inbox's own buffers, so it must be used
 * before the next push.
 */
#include "show_link/media/inbox.hpp"

#include <algorithm>

namespace show_link::media {
namespace {

constexpr std::uint32_t kNewest = 2'147'483'646;  // the farthest ahead a number counts as newer
constexpr std::uint32_t kWindow = 64;

}  // namespace

bool Track::step(std::uint32_t seq, bool open_partial) {
  if (!started) {
    started = true;
    last = seq;
    window = 1;
    return true;
  }
  // Unsigned subtraction survives wrap-around: after 4294967295, number 1 is 2 ahead.
  const std::uint32_t ahead = seq - last;
  if (ahead >= 1 && ahead <= kNewest) {
    // The skipped numbers count as lost until they turn up: going from 10 to 13 adds 2.
    counters.lost += ahead - 1;
    // Bit i of the window stands for number last - i. A jump of 64 or more leaves no earlier
    // number in reach, so the window restarts with the new one alone.
    window = ahead < kWindow ? (window << ahead) + 1 : 1;
    last = seq;
    return true;
  }
  const std::uint32_t behind = last - seq;
  // Too old for the window to tell whether it was seen, so it is refused as a duplicate.
  if (behind >= kWindow) {
    ++counters.duplicate;
    return false;
  }
  const std::uint64_t bit = std::uint64_t{1} << behind;
  if (window & bit) {
    // The fragments of one message share its number, so a repeat is expected while that message is
    // being collected.
    if (open_partial) return true;
    ++counters.duplicate;
    return false;
  }
  window |= bit;
  // This number was counted as lost when it was skipped. Numbers just before the very first one
  // never were, hence the test for zero.
  if (counters.lost > 0) --counters.lost;
  ++counters.late;
  return true;
}

std::optional<Message> Inbox::push(std::span<const std::uint8_t> datagram) {
  if (datagram.size() > kDatagramMax) {
    ++tracks_[0].counters.bad;
    return std::nullopt;
  }
  const auto opened = seal_.open(datagram, plaintext_);
  if (!opened) {
    // The kind byte of a datagram that did not open may be anything, so it is clamped to an
    // existing track; one too short to have it counts under track 0.
    const std::uint8_t kind = datagram.size() < 5 ? 0 : std::min<std::uint8_t>(datagram[4], kKinds - 1);
    ++tracks_[kind].counters.bad;
    return std::nullopt;
  }
  Track& track = tracks_[opened->header.kind];
  if (opened->header.count > 1) return fragment(track, *opened);
  if (!track.step(opened->header.seq, false)) return std::nullopt;
  ++track.counters.delivered;
  const Header& h = opened->header;
  return Message{.bytes = opened->plaintext, .stamp = h.stamp, .seq = h.seq, .kind = h.kind, .mark = h.mark};
}

std::optional<Message> Inbox::fragment(Track& track, const Datagram& datagram) {
  const Header& h = datagram.header;
  auto partial = std::ranges::find(track.partials, h.seq, &Partial::seq);
  // Must be known before step runs, which would otherwise refuse the second fragment as a
  // duplicate.
  const bool found = partial != track.partials.end();
  if (!track.step(h.seq, found)) return std::nullopt;
  if (!found) {
    if (track.partials.size() >= kPartialsMax) {
      track.partials.erase(track.partials.begin());
      ++track.counters.abandoned;
    }
    track.partials.push_back(Partial{.seq = h.seq,
                                     .count = h.count,
                                     .received = 0,
                                     .got = std::vector<bool>(h.count, false),
                                     .data = std::vector<std::uint8_t>(std::size_t{h.count} * kFragmentMax, 0),
                                     .total = 0,
                                     .stamp = h.stamp,
                                     .mark = h.mark});
    partial = std::prev(track.partials.end());
  }
  const bool last_fragment = h.index + 1 == h.count;
  // Fragments are placed by index * kFragmentMax, so all but the last must be full, and the count
  // must match the one the buffer was sized for.
  if ((!last_fragment && datagram.plaintext.size() != kFragmentMax) || h.count != partial->count) {
    ++track.counters.bad;
    return std::nullopt;
  }
  if (partial->got[h.index]) {
    ++track.counters.duplicate;
    return std::nullopt;
  }
  partial->got[h.index] = true;
  ++partial->received;
  const std::size_t offset = std::size_t{h.index} * kFragmentMax;
  std::ranges::copy(datagram.plaintext, partial->data.begin() + static_cast<std::ptrdiff_t>(offset));
  if (last_fragment) partial->total = offset + datagram.plaintext.size();
  if (partial->received < partial->count) return std::nullopt;

  Partial done = std::move(*partial);
  track.partials.erase(partial);
  // Drops unfinished messages older than the one just completed. With 10 done, 8 gives 8 - 10 =
  // 4294967294 and goes, while 12 gives 2 and stays.
  const auto older = std::ranges::remove_if(track.partials,
                                            [seq = done.seq](const Partial& p) { return p.seq - seq > kNewest; });
  track.counters.abandoned += static_cast<std::uint64_t>(older.size());
  track.partials.erase(older.begin(), older.end());
  ++track.counters.delivered;
  done.data.resize(done.total);
  message_ = std::move(done.data);
  return Message{.bytes = message_, .stamp = done.stamp, .seq = done.seq, .kind = h.kind, .mark = done.mark};
}

}  // namespace show_link::media
