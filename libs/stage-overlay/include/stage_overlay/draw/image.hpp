#pragma once
// Overlay pictures: premultiplied RGBA pixels shared read-only between
// threads. Copies share one set of pixels (an atomic reference count).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace stage_overlay::draw {

inline constexpr std::uint32_t kMaxImageSide = 4096;

class Image {
 public:
  // Straight RGBA bytes, premultiplied here: each colour channel c of a pixel
  // with alpha a becomes (c·a + 127) div 255. Nothing unless both sides are 1
  // to 4096 and there are exactly width·height·4 bytes.
  static std::optional<Image> from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> bytes);
  // Bytes that are already premultiplied (a picture the overlay drew), under
  // the same size rules.
  static std::optional<Image> from_premultiplied(std::uint32_t width, std::uint32_t height,
                                                 std::vector<std::uint8_t> bytes);

  std::uint32_t width() const { return data_->width; }
  std::uint32_t height() const { return data_->height; }
  std::span<const std::uint8_t> pixels() const { return data_->bytes; }
  // Unique for the whole run and never reused, unlike an address: cache keys
  // built from it change whenever a new picture is loaded.
  std::uint64_t id() const { return data_->id; }

 private:
  struct Data {
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t id;
    std::vector<std::uint8_t> bytes;
  };
  explicit Image(std::shared_ptr<const Data> data) : data_(std::move(data)) {}
  std::shared_ptr<const Data> data_;
};

// In place, on RGBA pixels: (c·a + 127) div 255.
void premultiply(std::span<std::uint8_t> rgba);
// In place, the inverse as far as it goes: round(c·255 / a), 0 where a is 0.
void unpremultiply(std::span<std::uint8_t> rgba);

}  // namespace stage_overlay::draw
