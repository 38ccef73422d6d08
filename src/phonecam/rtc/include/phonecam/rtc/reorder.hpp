#pragma once
// The reorder stage between a phone's RTP video packets and its decoder: puts
// packets back in sequence, assembles whole access units, gives up on a gap
// after 100 ms (or once 4096 packets wait behind it), and withholds units
// until one arrives that a decoder can start from. One per video track; not
// thread-safe.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace phonecam::rtc::reorder {

using Instant = std::chrono::steady_clock::time_point;

struct Pkt {
  std::vector<std::uint8_t> payload;
  Instant arrival;
  std::uint32_t timestamp = 0;
  bool marker = false;
};

// An access unit: Annex B bytes with 4-byte start codes, and the RTP
// timestamp of its last packet.
struct Unit {
  std::vector<std::uint8_t> bytes;
  std::uint32_t timestamp = 0;
};

struct Released {
  std::vector<Unit> units;
  // A key frame should be asked for.
  bool need_key = false;
};

inline constexpr std::chrono::milliseconds kGiveUpAfter{100};
inline constexpr std::size_t kMaxPending = 4096;

class Reorder {
 public:
  enum class Mode { NotStarted, Resynchronising, Running };

  Released push(std::uint16_t seq, std::uint32_t timestamp, bool marker, std::vector<std::uint8_t> payload,
                Instant arrival);

  // Gaps given up and packets that came behind `next`; the reader moves them
  // into the lane's statistics and zeroes them here.
  std::uint64_t lost = 0;
  std::uint64_t late = 0;

  Mode mode() const { return mode_; }
  std::uint64_t next() const { return next_; }
  std::optional<std::uint64_t> last() const { return last_; }
  std::size_t pending() const { return pending_.size(); }

 private:
  std::uint64_t extend(std::uint16_t seq);
  // Step 4 of a push: releases every complete unit from `next_` on and gives
  // up gaps that waited long enough.
  void drain(Instant arrival, Released& out);
  void release(std::uint64_t last_key, Released& out);
  void give_up(std::uint64_t gap);

  std::optional<std::uint64_t> last_;
  Mode mode_ = Mode::NotStarted;
  std::uint64_t next_ = 0;
  std::map<std::uint64_t, Pkt> pending_;
  bool need_idr_ = true;
  bool have_sps_ = false;
};

}  // namespace phonecam::rtc::reorder
