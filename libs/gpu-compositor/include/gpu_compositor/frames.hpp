#pragma once
// The pictures the compositor takes: BGRA frames in memory, phone frames held
// in shared surfaces, and scene pictures with their versions.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "gpu_compositor/transform.hpp"

namespace camcore {
class SharedSurface;
}

namespace gpu_compositor {

// Tightly packed rows, 4 bytes a pixel, blue first; borrowed for the call.
struct BgraFrame {
  std::span<const std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A clip frame with its opacity (0..1).
struct ClipFrame {
  BgraFrame frame;
  float alpha = 1.0f;
};

// A picture placed in the frame by its own transform, with its opacity (0..1).
struct PlacedPicture {
  BgraFrame frame;
  Transform place;
  float alpha = 1.0f;
};

// A phone picture held in a shared surface; `identity` changes with every new
// picture, also when the decoder reuses a surface.
struct PhoneFrame {
  const camcore::SharedSurface* surface = nullptr;
  std::uint64_t identity = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// A scene item's picture: new pixels, or none to keep the picture held; the
// version tells a changed picture from the one uploaded already.
struct ScenePicture {
  std::optional<BgraFrame> pixels;
  std::uint64_t version = 0;
};

// A picture a probe or a thumbnail is drawn from.
using SourcePicture = std::variant<BgraFrame, PhoneFrame>;

// One source of a thumbnail strip, drawn with its placement over its tile.
struct Thumb {
  SourcePicture picture;
  Transform place;
};
// Small tiles are 90 x 160, large ones 270 x 480.
enum class ThumbSize : std::uint8_t { Small, Large };

// The largest side a frame may have.
inline constexpr std::uint32_t kMaxFrameSide = 8192;

// "frame size {}x{} out of range" or "short BGRA frame" when the frame cannot
// be drawn.
std::expected<void, std::string> check_frame(const BgraFrame& frame);

}  // namespace gpu_compositor
