/*
 * Puts RTP packets back into sequence order and hands out whole H.264 units. push() widens the
 * 16-bit sequence number, stores the packet and lets drain() release each run that is complete up
 * to a marker. A gap is waited for until it is too old or too much is pending; then the damaged
 * unit is dropped and a key frame asked for. After such a loss, units are held back until one with
 * an IDR arrives.
 */
#include "phonecam/rtc/reorder.hpp"

#include <algorithm>

#include "phonecam/rtc/h264_depacketizer.hpp"

namespace phonecam::rtc::reorder {
namespace {

// A packet that opens a NAL unit: anything but a middle or last fragment.
bool can_start(const std::vector<std::uint8_t>& payload) {
  // The start bit of a fragment is in the second byte, so a shorter payload cannot be judged and
  // counts as no start.
  if (payload.size() < 2) return false;
  const bool fragment = (payload[0] & 0x1E) == 0x1C;  // FU-A or FU-B
  return !fragment || (payload[1] & 0x80) != 0;
}

}  // namespace

// The signed 16-bit difference picks the nearest number: after 65535, a 0 is one step ahead, and
// 65534 is one step back. Starting at 2^32 leaves room below the first packet, so an earlier one
// does not wrap under zero.
std::uint64_t Reorder::extend(std::uint16_t seq) {
  std::uint64_t extended = (std::uint64_t{1} << 32) + seq;
  if (last_) {
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(seq - static_cast<std::uint16_t>(*last_)));
    extended = *last_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(diff));
  }
  // Only moves forward; a late packet must not pull the reference point back.
  last_ = last_ ? std::max(*last_, extended) : extended;
  return extended;
}

Released Reorder::push(std::uint16_t seq, std::uint32_t timestamp, bool marker, std::vector<std::uint8_t> payload,
                       Instant arrival) {
  Released out;
  const std::uint64_t key = extend(seq);
  switch (mode_) {
    case Mode::NotStarted:
      if (!can_start(payload)) {
        // The tail of a unit whose start was missed is dropped, but its marker shows that the next
        // packet opens a new one.
        if (marker) {
          mode_ = Mode::Running;
          next_ = key + 1;
        }
        return out;
      }
      mode_ = Mode::Running;
      next_ = key;
      break;
    case Mode::Resynchronising:
      // The marker packet still belongs to the damaged unit, so it is dropped too and counting
      // resumes behind it.
      if (marker) {
        mode_ = Mode::Running;
        next_ = key + 1;
      }
      return out;
    case Mode::Running:
      // Its unit has already been released or given up.
      if (key < next_) {
        ++late;
        return out;
      }
      break;
  }
  // A repeat of a packet still waiting replaces it instead of taking a second place.
  pending_.insert_or_assign(key, Pkt{std::move(payload), arrival, timestamp, marker});
  drain(arrival, out);
  return out;
}

void Reorder::drain(Instant arrival, Released& out) {
  // With next_ at 10 and packets 10, 11 (marker) and 13 pending, the first round releases 10 and
  // 11, and the second stops at the gap 12.
  while (mode_ == Mode::Running) {
    std::uint64_t key = next_;
    auto it = pending_.find(key);
    while (it != pending_.end() && it->first == key && !it->second.marker) {
      ++it;
      ++key;
    }
    if (it != pending_.end() && it->first == key) {
      release(key, out);
      continue;
    }
    // The walk stopped at the gap `key`.
    if (*last_ < key) return;
    const auto after = pending_.lower_bound(key);
    // The gap's age counts from the arrival of the first packet beyond it; with none there, the
    // age is zero.
    const Instant since = after == pending_.end() ? arrival : after->second.arrival;
    if (arrival - since < kGiveUpAfter && pending_.size() <= kMaxPending) return;
    give_up(key);
    out.need_key = true;
  }
}

void Reorder::release(std::uint64_t last_key, Released& out) {
  H264Depacketizer depacketizer;
  Unit unit;
  bool failed = false;
  const auto end = pending_.upper_bound(last_key);
  for (auto it = pending_.begin(); it != end; ++it) {
    unit.timestamp = it->second.timestamp;
    // After one bad payload the rest of the unit is skipped, yet all its packets are still erased
    // below.
    if (!failed && !it->second.payload.empty())
      failed = !depacketizer.push(it->second.payload, unit.bytes).has_value();
  }
  pending_.erase(pending_.begin(), end);
  next_ = last_key + 1;
  if (failed) {
    need_idr_ = true;
    out.need_key = true;
    return;
  }
  // A unit made of empty payloads gives nothing to decode and is no reason to ask for a key frame.
  if (unit.bytes.empty()) return;
  // A decoder can start only from an IDR, and only once it has seen a sequence parameter set.
  if ((need_idr_ && !contains_nal(unit.bytes, kNalIdr)) || (!have_sps_ && !contains_nal(unit.bytes, kNalSps))) {
    out.need_key = true;
    return;
  }
  need_idr_ = false;
  have_sps_ = true;
  out.units.push_back(std::move(unit));
}

// For gap 12 with 13, 14 (marker) and 15 pending, 13 and 14 go and next_ becomes 15. Without a
// marker the end of the unit is unknown, so everything goes and push() waits for one.
void Reorder::give_up(std::uint64_t gap) {
  const auto marked = std::find_if(pending_.lower_bound(gap), pending_.end(),
                                   [](const auto& entry) { return entry.second.marker; });
  if (marked != pending_.end()) {
    next_ = marked->first + 1;
    pending_.erase(pending_.begin(), std::next(marked));
  } else {
    pending_.clear();
    mode_ = Mode::Resynchronising;
  }
  need_idr_ = true;
  // Counts abandoned gaps, not the packets missing in them.
  ++lost;
}

}  // namespace phonecam::rtc::reorder
