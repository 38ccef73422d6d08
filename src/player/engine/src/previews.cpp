#include "player/engine/previews.hpp"

namespace player::engine {

base::Notify& preview_new() {
  static base::Notify notify;
  return notify;
}

void publish_rgba(FrameSlot& slot, std::uint64_t seq, std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kPreviewBytes) return;
  slot.with([&](SeqBytes& s) {
    s.seq = seq;
    s.bytes.assign(bytes.begin(), bytes.end());  // keeps the buffer's storage
  });
  preview_new().notify();
}

}  // namespace player::engine
