// Thumbnail strips: up to eight sources, each drawn with its own placement
// over one tile of a strip, in one pass with one blocking read-back.
#include <algorithm>

#include "objects.hpp"

namespace gpu_compositor {
namespace {

// The height of one tile in pixels, from which thumb_geometry derives the rest.
constexpr std::uint32_t kStripRows(ThumbSize size) { return size == ThumbSize::Small ? 160 : 480; }

}  // namespace

// Small gives tiles of 90x160, the other size 270x480. The pitch covers a row of all eight tiles,
// padded for the copy: 90 × 8 × 4 = 2880 bytes becomes 3072.
ThumbGeometry thumb_geometry(ThumbSize size) {
  const std::uint32_t height = kStripRows(size), width = height * 9 / 16;
  return {width, height, gpu::align_bytes_per_row(width * static_cast<std::uint32_t>(kMaxThumbs) * 4)};
}

// The strip is made for the full eight tiles whatever the number of sources, so a later call with
// more of them needs no new strip or read-back buffer. Tiles start empty and are added by thumbs.
std::expected<Compositor::Thumbs, std::string> Compositor::new_thumbs(ThumbSize size) {
  const ThumbGeometry g = thumb_geometry(size);
  auto strip = Compositor::target(device_, g.tile_width * static_cast<std::uint32_t>(kMaxThumbs), g.tile_height,
                                  gpu::TextureFormat::Rgba8Unorm);
  if (!strip) return std::unexpected(strip.error());
  auto readback = device_.create_buffer({"thumbs readback", std::uint64_t{g.pitch} * g.tile_height,
                                         gpu::BufferUsageBit::MapRead | gpu::BufferUsageBit::CopyDst, false});
  if (!readback) return std::unexpected(failed("thumbs readback", readback.error()));
  return Thumbs{std::move(*strip), *readback, {}};
}

// Sources past kMaxThumbs are dropped without an error. On success out holds one tightly packed
// RGBA picture per source, in the same order; it is not touched until the read-back has succeeded.
std::expected<void, std::string> Compositor::thumbs(ThumbSize size, std::span<const Thumb> sources,
                                                    std::vector<std::vector<std::uint8_t>>& out) {
  sources = sources.first(std::min(sources.size(), kMaxThumbs));
  // All sources are checked before any GPU work, so a bad one leaves the tiles of the previous
  // call as they were. Phone frames need a height above 0 because copy_in counts height - 1 full
  // strides.
  for (const Thumb& source : sources) {
    if (const auto* frame = std::get_if<BgraFrame>(&source.picture)) {
      if (auto checked = check_frame(*frame); !checked) return checked;
    } else if (const auto& phone = std::get<PhoneFrame>(source.picture); phone.width == 0 || phone.height == 0) {
      return std::unexpected(std::string("empty phone frame"));
    }
  }
  // Strip, buffer and tiles are kept per size between calls, until drop_thumbs.
  auto& held = thumbs_[static_cast<std::size_t>(size)];
  if (!held) {
    auto made = new_thumbs(size);
    if (!made) return std::unexpected(made.error());
    held = std::move(*made);
  }
  // Tiles are only ever added, so tile i keeps its texture for the next call and source_layer can
  // reuse it when the picture's size or surface is the same.
  while (held->tiles.size() < sources.size()) {
    auto params = device_.create_buffer(
        {"thumb params", sizeof(LayerUniform), gpu::BufferUsageBit::Uniform | gpu::BufferUsageBit::CopyDst, false});
    if (!params) return std::unexpected(failed("thumb params", params.error()));
    held->tiles.push_back({*params, std::nullopt, std::nullopt});
  }
  for (std::size_t i = 0; i < sources.size(); ++i) {
    Tile& tile = held->tiles[i];
    if (auto layered = source_layer(sources[i].picture, tile.source, tile.phone, tile.params); !layered)
      return layered;
    const Transform& place = sources[i].place;
    // Each tile has its own uniform because the draws run together after this loop; with a shared
    // one they would all use the last placement.
    write_uniform(tile.params, uniform_key(place.fit(static_cast<float>(tile.source->width),
                                                     static_cast<float>(tile.source->height)),
                                           std::nullopt, place, 1.0f, 0.0f));
  }

  const ThumbGeometry g = thumb_geometry(size);
  auto encoder = device_.create_command_encoder("thumbs");
  // The clear to opaque black is what shows in tiles without a source.
  auto pass = encoder.begin_render_pass(
      {"thumbs", {{&held->strip.view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}}}});
  pass.set_pipeline(o_->pipeline(Pipeline::Layer));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // The viewport confines each draw to its tile: in the small strip, tile 2 starts at x = 180.
    pass.set_viewport(static_cast<float>(i * g.tile_width), 0, static_cast<float>(g.tile_width),
                      static_cast<float>(g.tile_height), 0, 1);
    pass.set_bind_group(0, held->tiles[i].source->group);
    pass.draw(3);
  }
  pass.end();
  const gpu::Texture& strip = held->strip.texture;
  encoder.copy_texture_to_buffer({&strip}, {&held->readback, {0, g.pitch, g.tile_height}},
                                 {strip.width(), strip.height(), 1});
  auto commands = encoder.finish();
  if (!commands) return std::unexpected(failed("thumbs", commands.error()));
  if (auto submitted = queue_.submit(*commands); !submitted) return std::unexpected(failed("thumbs", submitted.error()));
  // Blocks until the buffer is mapped, so it has to follow the submit that fills it.
  if (auto mapped = read_back(held->readback); !mapped) return mapped;

  const auto bytes = held->readback.get_const_mapped_range(0, held->readback.size());
  const auto* rows = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t row = std::size_t{g.tile_width} * 4;
  out.clear();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    std::vector<std::uint8_t>& tile = out.emplace_back();
    tile.reserve(row * g.tile_height);
    for (std::uint32_t y = 0; y < g.tile_height; ++y) {
      // Skips y padded strip rows, then i tile rows. In the small strip, row 1 of tile 2 starts at
      // 3072 + 2 × 360 = 3792.
      const std::uint8_t* start = rows + std::size_t{y} * g.pitch + i * row;
      tile.insert(tile.end(), start, start + row);
    }
  }
  // A mapped buffer cannot be the target of a copy, so the next call depends on this.
  held->readback.unmap();
  return {};
}

// Frees everything held for the size; the next thumbs call builds it again.
void Compositor::drop_thumbs(ThumbSize size) { thumbs_[static_cast<std::size_t>(size)].reset(); }

}  // namespace gpu_compositor
