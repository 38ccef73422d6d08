/*
 * Decodes a PNG card to packed BGRA, straight into memory that the caller hands out once the
 * picture's size is known. decode_card supplies a frame's own vector for that, and standby_card
 * runs the linked-in PNG through decode_card and keeps the result. Failures come back as error
 * strings; only a built-in card that does not decode ends in a panic.
 */
#include "player/frame/card.hpp"

#include <fmt/format.h>

#include "base/panic.hpp"
#include "picture_decode/png.hpp"

namespace player::frame {
namespace {

// The largest card side read, so that a hostile header cannot ask for gigabytes.
constexpr std::uint32_t kMaxSide = 8192;

}  // namespace

std::expected<CardSize, std::string> decode_card_into(std::span<const std::uint8_t> png, const CardMemory& memory) {
  // libpng itself turns every accepted layout into B, G, R, 255.
  const picture_decode::png::Options options{picture_decode::png::Steps::ExpandBgrx, kMaxSide};
  auto layout = picture_decode::png::decode(png, options, [&](const picture_decode::png::Layout& layout)
                                                     -> std::expected<std::span<std::uint8_t>, std::string> {
    using picture_decode::png::ColourType;
    if (layout.file_colour == ColourType::Grayscale || layout.file_colour == ColourType::GrayscaleAlpha)
      return std::unexpected(
          fmt::format("unsupported card color type {}", picture_decode::png::name(layout.file_colour)));
    const std::size_t row_bytes = std::size_t{layout.width} * 4;
    if (layout.row_bytes != row_bytes) return std::unexpected(std::string("unsupported card layout"));
    const std::span<std::uint8_t> out = memory(layout.width, layout.height);
    // An empty span is how the caller reports that it has no memory. A longer one is accepted: a
    // 1080 x 1920 card needs 8,294,400 bytes.
    if (out.size() < row_bytes * layout.height) return std::unexpected(std::string("no memory for the card"));
    return out;
  });
  if (!layout) return std::unexpected(std::move(layout.error()));
  return CardSize{layout->width, layout->height};
}

std::expected<vcam_core::DecodedFrame, std::string> decode_card(std::span<const std::uint8_t> png) {
  vcam_core::DecodedFrame frame;
  auto size = decode_card_into(png, [&](std::uint32_t width, std::uint32_t height) {
    // Sized inside the decode and not resized again, so the span handed out stays valid while the
    // rows are written.
    frame.data.resize(std::size_t{width} * height * 4);
    return std::span<std::uint8_t>(frame.data);
  });
  if (!size) return std::unexpected(std::move(size.error()));
  frame.width = size->width;
  frame.height = size->height;
  frame.format = vcam_core::PixelFormat::Bgra;
  return frame;
}

const vcam_core::DecodedFrame& standby_card() {
  // Decoded at the first call; threads that arrive meanwhile wait for that one decode and then
  // share the frame.
  static const vcam_core::DecodedFrame card = [] {
    auto decoded = decode_card(standby_card_png());
    if (!decoded) base::panic(fmt::format("built-in standby card does not decode: {}", decoded.error()));
    return std::move(*decoded);
  }();
  return card;
}

}  // namespace player::frame
