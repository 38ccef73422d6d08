#pragma once
// Pass timing: per-pass GPU times from timestamp queries, written at the
// start and end of each timed pass and read back a few frames later without
// ever blocking a frame; a CPU "submit proxy" measures whole frames on
// devices without timestamps. Which passes are timed and what is kept of
// them is the caller's. Everything here is used on the render thread, except
// the atomics its GPU callbacks share.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "gpu/gpu_device.hpp"

namespace gpu {

// The most passes one timer times.
inline constexpr std::size_t kMaxTimedPasses = 14;

// The timing of one frame; a plain value.
struct PassMs {
  std::span<const std::string_view> names;  // gives each index its name
  std::array<float, kMaxTimedPasses> ms{};  // 0 when not measured
  std::uint32_t mask = 0;                   // bit i: ms[i] holds a measurement
  float total_ms = 0;                       // first begin to last end

  // The milliseconds of the named pass, if measured.
  std::optional<float> get(std::string_view name) const;
};

// Turns one slot's (begin, end) tick pairs into a frame: drops samples that
// ended 1000 ms or more before the frame's last end, and times each pass from
// the end of the pass that finished just before it, so overlaps count once.
// `ticks` holds begin and end of pass i at 2i and 2i + 1.
PassMs frame_from_ticks(std::span<const std::string_view> names, std::span<const std::uint64_t> ticks,
                        std::uint32_t mask, double period_ns);

// A frame is kept when its passes sum to a finite value below 10 s and its total is below 10 s.
bool plausible(const PassMs& frame);

class PassTimer {
 public:
  // Nothing when the device lacks timestamp queries.
  static std::expected<std::optional<PassTimer>, Error> create(const Device& device,
                                                               std::span<const std::string_view> names);

  struct Writes {
    const QuerySet* query_set;
    std::uint32_t begin_index;
    std::uint32_t end_index;
    // For a pass that is one GPU pass.
    PassTimestampWrites both() const { return {query_set, begin_index, end_index}; }
  };

  // Before the first timed pass of a frame.
  void begin_frame();
  // The queries pass i writes, or nothing when this frame is not timed. A
  // timed pass spanning several GPU passes writes the begin in the first and
  // the end in the last.
  std::optional<Writes> pass_writes(std::size_t index);
  // After the last timed pass, before the encoder is finished.
  void resolve_timestamps(CommandEncoder& encoder);
  // After the frame's commands were submitted.
  void map_timestamps();
  // Reads every slot whose mapping has finished into `finished`.
  void read_timestamps();
  // Takes the accepted frames not yet taken (at most 3).
  std::vector<PassMs> take_finished() { return std::exchange(finished_, {}); }

  std::optional<std::size_t> current_slot() const { return current_; }

 private:
  enum SlotState : std::uint8_t { kIdle = 0, kResolved = 1, kMapping = 2, kMapped = 3 };
  struct Slot {
    Buffer resolve;
    Buffer readback;
    std::shared_ptr<std::atomic<std::uint8_t>> state;
    std::uint32_t mask = 0;
  };

  PassTimer() = default;
  std::optional<std::size_t> current_;
  std::array<Slot, 3> slots_;
  std::vector<PassMs> finished_;
  QuerySet query_set_;
  std::span<const std::string_view> names_;
  std::uint32_t n_ = 0;
  std::size_t next_slot_ = 0;
  double period_ns_ = 1.0;
  std::uint32_t queries_per_slot_ = 0;
  std::uint32_t begun_ = 0;
  std::uint32_t ended_ = 0;
};

// Whole-frame GPU time measured on the CPU clock, from just after a
// submission until the queue reports the work done. One measurement at a time.
class SubmitProxy {
 public:
  SubmitProxy();
  void submitted(const Queue& queue);
  // The newest finished measurement, once; nothing when there is none.
  std::optional<float> take();

 private:
  std::shared_ptr<std::atomic<std::uint32_t>> last_ms_bits_;  // a float's bits; NaN: nothing new
  std::shared_ptr<std::atomic<bool>> in_flight_;
};

// A ring of the newest 600 values.
class History {
 public:
  static constexpr std::size_t kCapacity = 600;
  void push(float value);
  const std::deque<float>& values() const { return values_; }

 private:
  std::deque<float> values_;
};

}  // namespace gpu
