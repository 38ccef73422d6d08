#pragma once
// The reorder stage between a phone's RTP video packets and its decoder: puts
// packets back in sequence, assembles whole access units, gives up on a gap
// after 100 ms, and withholds units until one arrives that a decoder can
// start from. After a push it holds at most 4096 packets and 8 MiB of
// payload, gap or no gap: past either, the unit being held is dropped as a
// given-up gap would be. Each held packet is walked once, so a push costs no
// more as packets pile up than a lookup among those 4096. One per video
// track; not thread-safe.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace phonecam_rtc::reorder {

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
// A phone sends at most 10 Mbit/s, so a real access unit is a few hundred KB;
// 8 MiB also holds 4096 packets of a full 1500-byte frame, and keeps a peer
// that sends 64 KB datagrams to the memory the packet count means.
inline constexpr std::size_t kMaxPendingBytes = std::size_t{8} << 20;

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
  std::size_t pending_bytes() const { return pending_bytes_; }

 private:
  std::uint64_t extend(std::uint16_t seq);
  // Step 4 of a push: releases every complete unit from `next_` on and gives
  // up gaps that waited long enough.
  void drain(Instant arrival, Released& out);
  void release(std::uint64_t last_key, Released& out);
  void give_up(std::uint64_t gap);
  bool over_limits() const { return pending_.size() > kMaxPending || pending_bytes_ > kMaxPendingBytes; }
  // Takes out every stored packet up to `last_key`, keeping the byte count.
  void erase_through(std::uint64_t last_key);
  void run_from(std::uint64_t key);

  std::optional<std::uint64_t> last_;
  Mode mode_ = Mode::NotStarted;
  std::uint64_t next_ = 0;
  // Every key from `next_` up to here is stored and unmarked: where the next
  // walk for the end of the unit resumes, so no push walks a packet twice.
  std::uint64_t run_end_ = 0;
  std::map<std::uint64_t, Pkt> pending_;
  std::size_t pending_bytes_ = 0;  // payload bytes in `pending_`
  bool need_idr_ = true;
  bool have_sps_ = false;
};

}  // namespace phonecam_rtc::reorder
