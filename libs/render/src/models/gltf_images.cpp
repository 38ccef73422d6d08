#include "render/detail/models/gltf_images.hpp"

#include <tiny_gltf.h>

#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "picture_decode/picture.hpp"

namespace render::models {
namespace {

// What libpng may hold for one chunk (text, colour profiles) while it reads.
constexpr std::size_t kPngChunkBytes = 8u << 20;

struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<unsigned char> rgba;
};

// The texture cap, then the file's budget; takes the pixels from the budget.
std::optional<std::string> refuse(std::uint32_t width, std::uint32_t height, ImageReading& reading) {
  if (auto refusal = picture_decode::refuse_size("texture", width, height, kTextureCap)) return refusal;
  const std::uint64_t pixels = std::uint64_t{width} * height;
  if (pixels > reading.pixels_left)
    return "the model's textures hold more than " + std::to_string(kModelTexturePixels) + " pixels";
  reading.pixels_left -= pixels;
  return std::nullopt;
}

// A glTF image is a PNG or a JPEG.
std::expected<Pixels, std::string> decode(std::span<const std::uint8_t> bytes, ImageReading& reading) {
  const auto kind = picture_decode::kind_of(bytes);
  if (kind != picture_decode::Kind::Png && kind != picture_decode::Kind::Jpeg)
    return std::unexpected(std::string("not a PNG or JPEG picture"));
  auto picture = picture_decode::decode(
      bytes, *kind, [&](std::uint32_t width, std::uint32_t height) { return refuse(width, height, reading); },
      {kPngChunkBytes});
  if (!picture) return std::unexpected(std::move(picture.error().text));
  return Pixels{picture->width, picture->height, std::move(picture->pixels)};
}

// tinygltf hands an image kept in a buffer view over without checking that
// the view lies inside its buffer.
bool view_inside_buffer(const tinygltf::Image& image, const tinygltf::Model& model) {
  if (image.bufferView < 0) return true;
  const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(image.bufferView));
  const std::size_t size = model.buffers.at(static_cast<std::size_t>(view.buffer)).data.size();
  return view.byteOffset <= size && view.byteLength <= size - view.byteOffset;
}

}  // namespace

bool read_image(tinygltf::Image* image, int index, std::string* error, std::string*, int, int,
                const unsigned char* bytes, int size, void* reading_data) {
  auto& reading = *static_cast<ImageReading*>(reading_data);
  auto pixels = [&]() -> std::expected<Pixels, std::string> {
    if (!view_inside_buffer(*image, *reading.model)) return std::unexpected(std::string("buffer view past its buffer"));
    if (size <= 0) return std::unexpected(std::string("no bytes"));
    return decode(std::span(bytes, static_cast<std::size_t>(size)), reading);
  }();
  if (!pixels) {
    if (error != nullptr) *error += "image " + std::to_string(index) + ": " + pixels.error() + "\n";
    return false;
  }
  image->width = static_cast<int>(pixels->width);
  image->height = static_cast<int>(pixels->height);
  image->component = 4;
  image->bits = 8;
  image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  image->image = std::move(pixels->rgba);
  return true;
}

}  // namespace render::models
