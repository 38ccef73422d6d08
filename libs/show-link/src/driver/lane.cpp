/*
 * Carries the owner's messages and the reader's frames through one input queue, with an atomic
 * count that bounds the two kinds together. Both senders raise the count before they queue and
 * take it back if queueing fails, and take lowers it as items leave.
 */
#include "show_link/driver/lane.hpp"

#include <thread>

namespace show_link::driver {

bool Lane::send(msg::Msg message) {
  if (closed_) return false;
  // Only the owner's sends race here; the reader waits instead of failing.
  if (queued_.fetch_add(1) >= kLaneCapacity) {
    queued_.fetch_sub(1);
    return false;
  }
  if (inputs_.try_send(input::Send{std::move(message)}) == base::SendResult::Sent) return true;
  queued_.fetch_sub(1);
  return false;
}

bool Lane::frame(std::vector<std::uint8_t> payload, std::chrono::steady_clock::time_point read_at) {
  while (queued_.load() >= kLaneCapacity) {
    if (closed_) return false;
    std::this_thread::sleep_for(reader_poll_);
  }
  if (closed_) return false;
  queued_.fetch_add(1);
  if (inputs_.try_send(input::Frame{std::move(payload), read_at}) == base::SendResult::Sent) return true;
  queued_.fetch_sub(1);
  return false;
}

void Lane::stop() { inputs_.try_send(input::Stop{}); }

void Lane::reader_closed() { inputs_.try_send(input::Closed{}); }

std::optional<Input> Lane::take(std::chrono::nanoseconds wait) {
  auto next = inputs_.recv_timeout(wait);
  // Stop and Closed enter without raising the count, so lowering it for them would let in more
  // than kLaneCapacity messages and frames.
  if (next && (std::holds_alternative<input::Send>(*next) || std::holds_alternative<input::Frame>(*next)))
    queued_.fetch_sub(1);
  return next;
}

}  // namespace show_link::driver
