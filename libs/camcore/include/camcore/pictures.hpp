#pragma once
// The pictures of the camera: the standby card, the moving test bars, the
// letterbox fit that places a picture of one shape into another, and the
// green-screen colour test. All draw into caller-owned BGRA memory (blue,
// green, red, alpha; alpha always 255) and allocate no picture memory.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace camcore {

namespace Brand {
struct RGB {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const RGB&, const RGB&) = default;
};
inline constexpr RGB background{11, 10, 8};
inline constexpr RGB ink{253, 249, 240};
inline constexpr RGB accent{255, 122, 26};
}  // namespace Brand

// Origin top-left, y growing downwards.
struct PixelRect {
  long x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

namespace Letterbox {
// The even-sized, even-placed rectangle of the destination that shows the
// whole source at its aspect ratio; (0, 0, 0, 0) when any size is not positive.
PixelRect fit(long srcWidth, long srcHeight, long dstWidth, long dstHeight);
// The destination outside `fit`: top, bottom, left, right, each only when not empty.
std::vector<PixelRect> bars(const PixelRect& fit, long dstWidth, long dstHeight);
}  // namespace Letterbox

// Fills `rect` of a BGRA picture with one opaque colour.
void fill_rect(std::uint8_t* base, long bytesPerRow, const PixelRect& rect, Brand::RGB colour);

// The designed standby picture: raw 1080 x 1920 BGRA rows without a header.
class StandbyCard {
 public:
  static constexpr long width = 1080;
  static constexpr long height = 1920;
  static constexpr long byteCount = 8'294'400;
  static constexpr const char* resourceName = "standby";
  static constexpr const char* resourceExtension = "bgra";

  static std::optional<StandbyCard> fromBytes(std::vector<std::uint8_t> bgra);
  static std::optional<StandbyCard> fromFile(const std::filesystem::path& file);

  // The colour of the top-left pixel, which fills what the card does not cover.
  Brand::RGB backdrop() const { return {pixels_[2], pixels_[1], pixels_[0]}; }
  // Draws the card fitted into the picture with bilinear filtering.
  void render(std::uint8_t* into, long width, long height, long bytesPerRow) const;
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  explicit StandbyCard(std::vector<std::uint8_t> pixels) : pixels_(std::move(pixels)) {}
  std::vector<std::uint8_t> pixels_;
};

namespace TestPattern {
struct Bar {
  std::uint8_t r, g, b;
};
inline constexpr Bar bars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {16, 16, 16}};
// Eight colour bars moving one pixel left per phase, with a white band moving
// four rows down per phase.
void render(std::uint8_t* into, long width, long height, long bytesPerRow, std::uint64_t phase);
}  // namespace TestPattern

namespace GreenCheck {
bool isGreen(int r, int g, int b);
}  // namespace GreenCheck

}  // namespace camcore
