#include "phonecam_rtc/reorder.hpp"

#include <algorithm>

#include "phonecam_rtc/h264_depacketizer.hpp"

namespace phonecam_rtc::reorder {
namespace {

// A packet that opens a NAL unit: anything but a middle or last fragment.
bool can_start(const std::vector<std::uint8_t>& payload) {
  if (payload.size() < 2) return false;
  const bool fragment = (payload[0] & 0x1E) == 0x1C;  // FU-A or FU-B
  return !fragment || (payload[1] & 0x80) != 0;
}

}  // namespace

std::uint64_t Reorder::extend(std::uint16_t seq) {
  std::uint64_t extended = (std::uint64_t{1} << 32) + seq;
  if (last_) {
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(seq - static_cast<std::uint16_t>(*last_)));
    extended = *last_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(diff));
  }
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
        if (marker) run_from(key + 1);
        return out;
      }
      run_from(key);
      break;
    case Mode::Resynchronising:
      if (marker) run_from(key + 1);
      return out;
    case Mode::Running:
      if (key < next_) {
        ++late;
        return out;
      }
      break;
  }
  pending_bytes_ += payload.size();
  const auto [stored, fresh] = pending_.try_emplace(key);
  if (!fresh) pending_bytes_ -= stored->second.payload.size();
  stored->second = Pkt{std::move(payload), arrival, timestamp, marker};
  // A marked copy inside the walked run ends the unit there.
  if (marker && key < run_end_) run_end_ = key;
  drain(arrival, out);
  return out;
}

void Reorder::run_from(std::uint64_t key) {
  mode_ = Mode::Running;
  next_ = key;
  run_end_ = key;
}

void Reorder::drain(Instant arrival, Released& out) {
  while (mode_ == Mode::Running) {
    auto it = pending_.find(run_end_);
    while (it != pending_.end() && it->first == run_end_ && !it->second.marker) {
      ++it;
      ++run_end_;
    }
    if (it != pending_.end() && it->first == run_end_) {
      release(run_end_, out);
      continue;
    }
    // The walk stopped at the gap `run_end_`. Past the limits the held unit
    // goes at once, whether or not anything newer than the gap has come.
    const std::uint64_t gap = run_end_;
    if (!over_limits()) {
      if (*last_ < gap) return;
      const auto after = pending_.lower_bound(gap);
      const Instant since = after == pending_.end() ? arrival : after->second.arrival;
      if (arrival - since < kGiveUpAfter) return;
    }
    give_up(gap);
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
    if (!failed && !it->second.payload.empty())
      failed = !depacketizer.push(it->second.payload, unit.bytes).has_value();
  }
  erase_through(last_key);
  run_from(last_key + 1);
  if (failed) {
    need_idr_ = true;
    out.need_key = true;
    return;
  }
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

void Reorder::give_up(std::uint64_t gap) {
  const auto marked = std::find_if(pending_.lower_bound(gap), pending_.end(),
                                   [](const auto& entry) { return entry.second.marker; });
  if (marked != pending_.end()) {
    const std::uint64_t last_key = marked->first;
    erase_through(last_key);
    run_from(last_key + 1);
  } else {
    pending_.clear();
    pending_bytes_ = 0;
    mode_ = Mode::Resynchronising;
  }
  need_idr_ = true;
  ++lost;
}

void Reorder::erase_through(std::uint64_t last_key) {
  const auto end = pending_.upper_bound(last_key);
  for (auto it = pending_.begin(); it != end; ++it) pending_bytes_ -= it->second.payload.size();
  pending_.erase(pending_.begin(), end);
}

}  // namespace phonecam_rtc::reorder
