/*
 * Builds a sprite layer from one JSON entry, reading its picture through the caller's FileReader.
 * Steps run in order and the first failure is returned, so a wrong anchor is reported before the
 * file is read. The size and lift ranges are checked last, after the picture has been decoded.
 */
#include <span>
#include <utility>

#include "player/pictures/decode.hpp"
#include "player/roomfx/layers.hpp"
#include "read_entry.hpp"

namespace player::roomfx {

std::expected<SpriteLayer, std::string> sprite_layer(const json::Value& entry, const FileReader& files) {
  auto record = read_entry<raw::Sprite>(entry);
  if (!record) return std::unexpected(std::move(record.error()));
  const raw::Sprite& r = *record;
  if (r.anchor != "head") return std::unexpected("sprite anchor " + r.anchor);
  auto bytes = files(r.src);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  auto picture = pictures::decode_rgba(file, pictures::kSpriteMaxPixels);
  if (!picture) return std::unexpected(r.src + ": " + picture.error());
  SpriteLayer layer;
  layer.width = picture->width;
  layer.height = picture->height;
  layer.bgra = std::move(picture->pixels);
  // RGBA becomes BGRA by swapping red and blue: 255,0,0,255 turns into 0,0,255,255.
  for (std::size_t i = 0; i + 3 < layer.bgra.size(); i += 4) std::swap(layer.bgra[i], layer.bgra[i + 2]);
  layer.size = r.size.value_or(1.4f);
  layer.lift = r.lift.value_or(0.6f);
  if (!within(layer.size, 0.1f, 8) || !within(layer.lift, -4, 4))
    return std::unexpected("sprite size or lift out of range");
  return layer;
}

}  // namespace player::roomfx
