// Pass timing with timestamp queries, the submit proxy and the histories.
#include "gpu/pass_timing.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace gpu {
namespace {

// A pass resolves just 16 bytes, its two ticks, but WebGPU wants resolve offsets in multiples of
// 256. Pass i therefore starts at i * 256, and five passes take 1280 bytes.
constexpr std::uint64_t kSlotStride = 256;  // resolve destinations sit 256 bytes apart
// Stands for "no measurement" in the atomic that holds a float as raw bits.
const std::uint32_t kNanBits = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN());

// The period is in nanoseconds per tick: 1,500,000 ticks at 1.0 ns give 1.5 ms. The product is
// taken in double and narrowed last.
float ticks_to_ms(std::uint64_t ticks, double period_ns) {
  return static_cast<float>(static_cast<double>(ticks) * period_ns / 1'000'000.0);
}

}  // namespace

// A name that is listed but whose mask bit is clear gives nullopt, so "not timed" stays distinct
// from 0 ms.
std::optional<float> PassMs::get(std::string_view name) const {
  for (std::size_t i = 0; i < std::min(names.size(), kMaxTimedPasses); ++i) {
    if (names[i] == name && (mask & (1u << i))) return ms[i];
  }
  return std::nullopt;
}

// Pass i has its begin at ticks[2i] and its end at ticks[2i + 1]. Overlap is not counted twice: a
// pass is charged from its own begin or the latest earlier end of another pass, whichever is
// later. Ticks 100 to 400 and 300 to 900 are charged 300 and 500, which add up to the total of
// 800.
PassMs frame_from_ticks(std::span<const std::string_view> names, std::span<const std::uint64_t> ticks,
                        std::uint32_t mask, double period_ns) {
  struct Sample {
    std::size_t pass;
    std::uint64_t begin, end;
  };
  std::vector<Sample> samples;
  for (std::size_t i = 0; i < std::min(names.size(), kMaxTimedPasses) && 2 * i + 1 < ticks.size(); ++i) {
    if (mask & (1u << i)) samples.push_back({i, ticks[2 * i], ticks[2 * i + 1]});
  }
  PassMs frame{names, {}, 0, 0};
  if (samples.empty()) return frame;
  std::uint64_t last = 0;
  for (const auto& s : samples) last = std::max(last, s.end);
  // Samples that ended a second or more before the newest one are dropped, so they cannot stretch
  // the total. The subtraction cannot wrap because last is the maximum end.
  std::erase_if(samples, [&](const Sample& s) { return ticks_to_ms(last - s.end, period_ns) >= 1000.0f; });
  if (samples.empty()) return frame;

  std::uint64_t first_begin = samples.front().begin, last_end = 0;
  for (const auto& s : samples) {
    first_begin = std::min(first_begin, s.begin);
    last_end = std::max(last_end, s.end);
  }
  frame.total_ms = last_end > first_begin ? ticks_to_ms(last_end - first_begin, period_ns) : 0.0f;
  for (const auto& s : samples) {
    // P: the latest end, among other passes, strictly before this one's end.
    std::optional<std::uint64_t> previous;
    for (const auto& o : samples) {
      if (o.pass != s.pass && o.end < s.end && (!previous || o.end > *previous)) previous = o.end;
    }
    // A begin later than its own end is ignored. The pass then starts at the previous end, or, if
    // there is none, at its own end and gets 0 ms.
    std::uint64_t start = s.begin <= s.end ? std::max(s.begin, previous.value_or(s.begin)) : previous.value_or(s.end);
    frame.ms[s.pass] = s.end > start ? ticks_to_ms(s.end - start, period_ns) : 0.0f;
    frame.mask |= 1u << s.pass;
  }
  return frame;
}

bool plausible(const PassMs& frame) {
  float sum = 0;
  for (std::size_t i = 0; i < kMaxTimedPasses; ++i) {
    if (frame.mask & (1u << i)) sum += frame.ms[i];
  }
  return std::isfinite(sum) && sum < 10000.0f && frame.total_ms < 10000.0f;
}

// ---- PassTimer ----------------------------------------------------------

std::expected<std::optional<PassTimer>, Error> PassTimer::create(const Device& device,
                                                                 std::span<const std::string_view> names) {
  // An empty optional means the device has no timestamps, which is not an Error.
  if (!device.has_feature(FeatureName::TimestampQuery)) return std::optional<PassTimer>{};
  PassTimer timer;
  timer.names_ = names;
  timer.n_ = static_cast<std::uint32_t>(std::min(names.size(), kMaxTimedPasses));
  timer.queries_per_slot_ = 2 * timer.n_;
  // The one set is shared by three slots, with two queries per pass in each: five passes need 30.
  // An empty name list asks for 0 queries, which create_query_set refuses.
  auto set = device.create_query_set({"previz passes", QueryType::Timestamp, 3 * timer.queries_per_slot_});
  if (!set) return std::unexpected(set.error());
  timer.query_set_ = *set;
  std::uint64_t size = timer.n_ * kSlotStride;
  for (auto& slot : timer.slots_) {
    auto resolve = device.create_buffer({"previz timer", size, BufferUsageBit::QueryResolve | BufferUsageBit::CopySrc, false});
    if (!resolve) return std::unexpected(resolve.error());
    auto readback = device.create_buffer({"previz timer", size, BufferUsageBit::MapRead | BufferUsageBit::CopyDst, false});
    if (!readback) return std::unexpected(readback.error());
    slot.resolve = *resolve;
    slot.readback = *readback;
    slot.state = std::make_shared<std::atomic<std::uint8_t>>(kIdle);
  }
  timer.period_ns_ = device.get_queue().get_timestamp_period();
  return std::optional<PassTimer>(std::move(timer));
}

// A frame runs begin_frame, pass_writes for its passes, resolve_timestamps, submission, then
// map_timestamps. Finished results are read before a slot is chosen, because reading may turn that
// slot idle again.
void PassTimer::begin_frame() {
  if (current_) map_timestamps();  // resolved last frame but never mapped
  begun_ = 0;
  ended_ = 0;
  read_timestamps();
  if (slots_[next_slot_].state->load() == kIdle) {
    current_ = next_slot_;
    next_slot_ = (next_slot_ + 1) % slots_.size();
  } else {
    current_.reset();  // the same slot is tried again next frame
  }
}

std::optional<PassTimer::Writes> PassTimer::pass_writes(std::size_t index) {
  if (!current_ || index >= n_) return std::nullopt;
  // With five passes a slot owns 10 queries, so pass 3 in slot 2 gets 2 * 10 + 6 = 26 for its
  // begin and 27 for its end.
  auto base = static_cast<std::uint32_t>(*current_) * queries_per_slot_ + 2 * static_cast<std::uint32_t>(index);
  begun_ |= 1u << index;
  ended_ |= 1u << index;
  return Writes{&query_set_, base, base + 1};
}

void PassTimer::resolve_timestamps(CommandEncoder& encoder) {
  if (!current_) return;
  auto& slot = slots_[*current_];
  std::uint32_t done = begun_ & ended_;
  for (std::uint32_t i = 0; i < n_; ++i) {
    // A pass that asked for no queries is skipped. Its bytes may date from an earlier frame, so
    // the mask saved below says which ones count.
    if (done & (1u << i))
      encoder.resolve_query_set(query_set_, static_cast<std::uint32_t>(*current_) * queries_per_slot_ + 2 * i, 2,
                                slot.resolve, i * kSlotStride);
  }
  encoder.copy_buffer_to_buffer(slot.resolve, 0, slot.readback, 0, n_ * kSlotStride);
  slot.mask = done;
  slot.state->store(kResolved);
}

void PassTimer::map_timestamps() {
  auto index = std::exchange(current_, std::nullopt);
  if (!index) return;
  auto& slot = slots_[*index];
  std::uint8_t expected = kResolved;
  // A slot that was never resolved is left idle, and the swap lets just one caller start the
  // mapping.
  if (!slot.state->compare_exchange_strong(expected, kMapping)) return;
  // The callback holds the shared state and not the timer, so it may run after the timer has moved
  // or gone.
  slot.readback.map_async(MapModeBit::Read, 0, slot.readback.size(),
                          [slot_state = slot.state](MapAsyncStatus status, const std::string&) {
                            // A failed mapping only loses this frame's timing.
                            slot_state->store(status == MapAsyncStatus::Success ? kMapped : kIdle);
                          });
}

void PassTimer::read_timestamps() {
  for (auto& slot : slots_) {
    if (slot.state->load() != kMapped) continue;
    auto bytes = slot.readback.get_const_mapped_range(0, slot.readback.size());
    std::vector<std::uint64_t> ticks(2 * n_);
    for (std::uint32_t i = 0; i < n_ && bytes.size() >= (i + 1) * kSlotStride; ++i)
      std::memcpy(&ticks[2 * i], bytes.data() + i * kSlotStride, 16);
    slot.readback.unmap();
    // Idle comes after the unmap, since begin_frame may hand the slot out for a new copy straight
    // away.
    slot.state->store(kIdle);
    PassMs frame = frame_from_ticks(names_, ticks, slot.mask, period_ns_);
    // While three frames are waiting, a new one is dropped and the old ones stay.
    if (plausible(frame) && finished_.size() < 3) finished_.push_back(frame);
  }
}

// ---- SubmitProxy --------------------------------------------------------

SubmitProxy::SubmitProxy()
    : last_ms_bits_(std::make_shared<std::atomic<std::uint32_t>>(kNanBits)),
      in_flight_(std::make_shared<std::atomic<bool>>(false)) {}

void SubmitProxy::submitted(const Queue& queue) {
  if (in_flight_->exchange(true)) return;  // one measurement at a time
  auto start = std::chrono::steady_clock::now();
  queue.on_submitted_work_done([bits = last_ms_bits_, in_flight = in_flight_, start] {
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The value is stored before the flag clears, so the next measurement cannot start until this
    // one is written.
    bits->store(std::bit_cast<std::uint32_t>(static_cast<float>(elapsed.count() * 1000.0)));
    in_flight->store(false);
  });
}

std::optional<float> SubmitProxy::take() {
  // Putting NaN back hands each measurement out once.
  float value = std::bit_cast<float>(last_ms_bits_->exchange(kNanBits));
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// ---- History ------------------------------------------------------------

void History::push(float value) {
  if (values_.size() >= kCapacity) values_.pop_front();
  values_.push_back(value);
}

}  // namespace gpu
