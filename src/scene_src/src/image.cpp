/*
 * Reads a picture file under a size cap, decodes it once and keeps it as a single still picture.
 */
#include "scene_src/image.hpp"

#include <utility>

#include "player/pictures/decode.hpp"
#include "read_capped.hpp"

namespace scene_src::image {

std::expected<std::unique_ptr<ImageInput>, std::string> ImageInput::open(const std::filesystem::path& path) {
  auto bytes = read_capped(path, kPictureFileCap, kTooBig);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto rgba = player::pictures::decode_rgba(*bytes, player::pictures::kScenePictureMaxPixels);
  if (!rgba) return std::unexpected(std::string(kCannotShow));
  // Red and blue change places in each 4-byte pixel, since the decoder gives RGBA and scene
  // pictures are BGRA.
  for (std::size_t i = 0; i < rgba->pixels.size(); i += 4) std::swap(rgba->pixels[i], rgba->pixels[i + 2]);
  Pic pic{std::move(rgba->pixels), 1, rgba->width, rgba->height, rgba->width * 4};
  return std::unique_ptr<ImageInput>(new ImageInput(std::move(pic)));
}

}  // namespace scene_src::image
