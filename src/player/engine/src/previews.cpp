/*
 * Puts a finished preview picture into its slot and then wakes the waiters; a picture of another
 * size is dropped without notice.
 */
#include "player/engine/previews.hpp"

namespace player::engine {

void publish_rgba(FrameSlot& slot, std::uint64_t seq, std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kPreviewBytes) return;
  slot.with([&](SeqBytes& s) {
    s.seq = seq;
    s.bytes.assign(bytes.begin(), bytes.end());  // keeps the buffer's storage
  });
  slot.published.notify();
}

}  // namespace player::engine
