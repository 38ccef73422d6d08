/*
 * Publishes preview pictures of one fixed size and shrinks their wire form to JPEG.
 */
#include "player_engine/previews.hpp"

#include "player/frame/jpeg.hpp"

namespace player_engine {

void publish_rgba(FrameSlot& slot, std::uint64_t seq, std::span<const std::uint8_t> bytes) {
  // A picture of another size is dropped without a notification, and the slot keeps what it had.
  if (bytes.size() != kPreviewBytes) return;
  slot.with([&](SeqBytes& s) {
    s.seq = seq;
    s.bytes.assign(bytes.begin(), bytes.end());  // keeps the buffer's storage
  });
  slot.published.notify();
}

// The first 8 bytes stay and only the pixels are replaced. A wrong size or a failed encoding
// returns the input unchanged, so the receiver must accept both forms.
std::vector<std::uint8_t> jpeg_wire(std::vector<std::uint8_t> wire) {
  if (wire.size() != 8 + kPreviewBytes) return wire;
  auto jpeg = player::frame::rgba_jpeg(std::span(wire).subspan(8), kPreviewWidth, kPreviewHeight, kPreviewJpegQuality);
  if (!jpeg) return wire;
  wire.resize(8);
  wire.insert(wire.end(), jpeg->begin(), jpeg->end());
  return wire;
}

}  // namespace player_engine
