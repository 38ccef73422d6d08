#pragma once
// The people of the phone mix: the streamer's phone on lane 0 and up to three
// podcast guests on lanes 1 to 3, with the gains the voice switcher sets and
// the levels it reads. All cells are atomics used without a lock; one studio's
// tables belong to its mix runner (mixer/run.hpp).
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mixer/ring.hpp"

namespace mixer::people {

// Four float gains kept as their bits; all 32 bits set (a NaN no gain
// produces) means never set.
class GainTable {
 public:
  static constexpr std::uint32_t kUnset = 0xFFFF'FFFF;
  void set(std::size_t index, float gain);
  void unset(std::size_t index);
  std::optional<float> get(std::size_t index) const;

 private:
  std::array<std::atomic<std::uint32_t>, 4> cells_{kUnset, kUnset, kUnset, kUnset};
};

struct Tables {
  // Index: phone lane.
  GainTable guest_gain;
  // Index: microphone number (0 the main one); read by the full mix.
  GainTable mic_gain;

  // The level of each lane's last packet (RMS, at most 1) and its time by
  // `now_ms` (0: never heard).
  std::array<std::atomic<float>, 4> guest_level{0.0f, 0.0f, 0.0f, 0.0f};
  std::array<std::atomic<std::uint64_t>, 4> guest_at{0, 0, 0, 0};
  // The microphones' levels and their one time, written by the full mix.
  std::array<std::atomic<float>, 4> mic_level{0.0f, 0.0f, 0.0f, 0.0f};
  std::atomic<std::uint64_t> mic_at{0};
};

// Whole milliseconds since the first use of this clock, plus one, so that a
// stored time is never 0.
std::uint64_t now_ms();

// Per lane: nothing when the lane has not sent for 2 s (or never); 0.0 when its
// last packet is 250 ms old or more; else that packet's level.
std::array<std::optional<float>, 4> guest_levels(const Tables& tables, std::uint64_t now = now_ms());

struct Lane {
  ring::Reader reader;
  bool primed = false;
};

// Lane 0 and the guest lanes, read once per block by the mix thread.
class PhoneBus {
 public:
  // The largest `out` of `take`: one block of 240 stereo frames.
  static constexpr std::size_t kMaxSamples = 480;

  PhoneBus(std::vector<Lane> lanes, const GainTable& gains) : lanes_(std::move(lanes)), gains_(gains) {}

  // Fills `out` (only its first kMaxSamples) with lane 0 at its gain plus each guest
  // whose gain is set, at that gain. Gives true when a guest added sound. Lane
  // 0 overwrites `out` unless `skip_lane0`, which silences `out` first and
  // drains lane 0. Allocates nothing.
  bool take(std::span<float> out, bool skip_lane0);

 private:
  std::vector<Lane> lanes_;
  const GainTable& gains_;
};

}  // namespace mixer::people
