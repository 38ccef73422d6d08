#include "render/detail/cine/vfx/atlas.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "base/read_capped.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/vfx/frame_folders.hpp"

namespace render::cine::vfx {

namespace {

// Picture files are read whole, and their pixels are what the size checks
// cap; a file above this holds more than the largest texture (8192 x 8192
// RGBA) would uncompressed.
constexpr std::uint64_t kPictureFileCap = 256ull << 20;

std::optional<picture_decode::Kind> kind_by_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::ranges::transform(extension, extension.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  if (extension == ".png") return picture_decode::Kind::Png;
  if (extension == ".jpg" || extension == ".jpeg") return picture_decode::Kind::Jpeg;
  if (extension == ".webp") return picture_decode::Kind::Webp;
  return std::nullopt;
}

std::uint32_t saturated(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// A check refusing any size but `width` x `height` with `text`.
picture_decode::SizeCheck same_size(std::uint32_t width, std::uint32_t height, std::string text) {
  return [width, height, text = std::move(text)](std::uint32_t w, std::uint32_t h) -> std::optional<std::string> {
    if (w == width && h == height) return std::nullopt;
    return text;
  };
}

void copy_tile(AtlasPixels& atlas, const picture_decode::Rgba& frame, std::uint32_t index) {
  const std::size_t x = std::size_t{index % atlas.cols} * frame.width;
  const std::size_t y = std::size_t{index / atlas.cols} * frame.height;
  const std::size_t row_bytes = std::size_t{frame.width} * 4;
  for (std::size_t row = 0; row < frame.height; ++row) {
    std::memcpy(atlas.rgba.data() + ((y + row) * atlas.width + x) * 4, frame.pixels.data() + row * row_bytes,
                row_bytes);
  }
}

std::expected<AtlasPixels, std::string> folder_atlas(const AtlasSource& source, std::uint32_t limit) {
  const std::string folder = source.src.string();
  std::error_code error;
  std::filesystem::directory_iterator listing(source.src, error);
  if (error) return std::unexpected(fmt::format("vfx {}: {}", folder, error.message()));
  std::vector<std::filesystem::path> frames = list_png_frames(std::move(listing));
  std::ranges::sort(frames);
  const std::size_t keep = std::min(source.frames.value_or(kMaxFolderFrames), kMaxFolderFrames);
  if (frames.size() > keep) frames.resize(keep);
  if (frames.empty()) return std::unexpected(fmt::format("vfx {}: no PNG frames in the folder", folder));

  AtlasPixels atlas;
  atlas.frame_count = static_cast<std::uint32_t>(frames.size());
  const auto [cols, rows] = folder_grid(atlas.frame_count);
  atlas.cols = cols;
  atlas.rows = rows;
  // The first frame's header sizes the whole atlas, which is checked before
  // any frame is decoded.
  auto first = load_rgba_frame(frames[0], [&](std::uint32_t w, std::uint32_t h) {
    atlas.width = saturated(std::uint64_t{w} * atlas.cols);
    atlas.height = saturated(std::uint64_t{h} * atlas.rows);
    return atlas_size_error(folder, atlas.width, atlas.height, limit);
  });
  if (!first) return std::unexpected(std::move(first.error()));
  atlas.rgba.assign(std::size_t{atlas.width} * atlas.height * 4, 0);
  copy_tile(atlas, *first, 0);
  const std::uint32_t width = first->width;
  const std::uint32_t height = first->height;
  first = {};
  for (std::uint32_t i = 1; i < atlas.frame_count; ++i) {
    auto frame = load_rgba_frame(
        frames[i], same_size(width, height,
                             fmt::format("vfx {}: frame size differs from the first frame", frames[i].string())));
    if (!frame) return std::unexpected(std::move(frame.error()));
    copy_tile(atlas, *frame, i);
  }
  return atlas;
}

std::expected<AtlasPixels, std::string> file_atlas(const AtlasSource& source, std::uint32_t limit) {
  const std::string path = source.src.string();
  auto picture = load_rgba_frame(source.src, [&](std::uint32_t w, std::uint32_t h) {
    return atlas_size_error(path, w, h, limit);
  });
  if (!picture) return std::unexpected(std::move(picture.error()));
  AtlasPixels atlas;
  atlas.width = picture->width;
  atlas.height = picture->height;
  atlas.cols = std::max(source.cols, 1u);
  atlas.rows = std::max(source.rows, 1u);
  const std::uint32_t tiles = atlas.cols * atlas.rows;
  atlas.frame_count = std::clamp(source.frames.value_or(tiles), 1u, tiles);
  atlas.rgba = std::move(picture->pixels);
  return atlas;
}

// Each texel's alpha becomes the density texel's red.
std::expected<void, std::string> fold_density(AtlasPixels& atlas, const std::filesystem::path& path) {
  auto density = load_rgba_frame(
      path, same_size(atlas.width, atlas.height,
                      fmt::format("vfx {}: density atlas size differs from the emission atlas", path.string())));
  if (!density) return std::unexpected(std::move(density.error()));
  for (std::size_t i = 0; i < atlas.rgba.size(); i += 4) atlas.rgba[i + 3] = density->pixels[i];
  return {};
}

// Grey emission in red, the motion's red and green in green and blue.
std::expected<void, std::string> fold_motion(AtlasPixels& atlas, const std::filesystem::path& path) {
  auto motion = load_rgba_frame(
      path, same_size(atlas.width, atlas.height,
                      fmt::format("vfx {}: motion atlas size differs from the emission atlas", path.string())));
  if (!motion) return std::unexpected(std::move(motion.error()));
  for (std::size_t i = 0; i < atlas.rgba.size(); i += 4) {
    std::uint8_t* texel = atlas.rgba.data() + i;
    texel[0] = static_cast<std::uint8_t>((77u * texel[0] + 150u * texel[1] + 29u * texel[2]) >> 8);
    texel[1] = motion->pixels[i];
    texel[2] = motion->pixels[i + 1];
  }
  atlas.motion = true;
  return {};
}

}  // namespace

std::expected<picture_decode::Rgba, std::string> load_rgba_frame(const std::filesystem::path& path,
                                                                 const picture_decode::SizeCheck& check) {
  auto bytes = base::read_capped(path, kPictureFileCap);
  if (!bytes) return std::unexpected(fmt::format("vfx {}: {}", path.string(), bytes.error().reason));
  const std::span data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
  const auto kind = kind_by_extension(path);
  auto decoded = kind ? picture_decode::decode(data, *kind, check) : picture_decode::decode(data, check);
  if (!decoded) {
    if (decoded.error().refused) return std::unexpected(std::move(decoded.error().text));
    return std::unexpected(fmt::format("vfx {}: {}", path.string(), decoded.error().text));
  }
  return std::move(*decoded);
}

std::array<std::uint32_t, 2> folder_grid(std::uint32_t frames) {
  const auto cols = std::max(static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<float>(frames)))), 1u);
  return {cols, (frames + cols - 1) / cols};
}

std::expected<AtlasPixels, std::string> build_atlas(const AtlasSource& source, std::uint32_t limit) {
  std::error_code error;
  const bool folder = std::filesystem::is_directory(source.src, error);
  auto atlas = folder ? folder_atlas(source, limit) : file_atlas(source, limit);
  if (!atlas) return atlas;
  if (source.density) {
    if (auto folded = fold_density(*atlas, *source.density); !folded) return std::unexpected(folded.error());
  }
  if (source.motion) {
    if (auto folded = fold_motion(*atlas, *source.motion); !folded) return std::unexpected(folded.error());
  }
  return atlas;
}

std::vector<std::array<float, 3>> vfx_frames(std::uint32_t cols, std::uint32_t frame_width,
                                             std::uint32_t frame_height, std::span<const std::uint8_t> rgba,
                                             std::uint32_t atlas_width, bool motion, std::uint32_t frame_count) {
  std::vector<std::array<float, 3>> colours;
  colours.reserve(frame_count);
  for (std::uint32_t i = 0; i < frame_count; ++i) {
    const std::size_t x0 = std::size_t{i % cols} * frame_width;
    const std::size_t y0 = std::size_t{i / cols} * frame_height;
    std::array<double, 3> sum{};
    std::size_t samples = 0;
    for (std::size_t y = 0; y < frame_height; y += 4) {
      for (std::size_t x = 0; x < frame_width; x += 4) {
        const std::size_t at = ((y0 + y) * atlas_width + x0 + x) * 4;
        if (at + 3 >= rgba.size()) continue;
        const double a = rgba[at + 3] / 255.0;
        for (std::size_t c = 0; c < 3; ++c) {
          const double v = rgba[at + (motion ? 0 : c)] / 255.0;
          sum[c] += a * v * v;
        }
        ++samples;
      }
    }
    const double n = samples == 0 ? 1.0 : static_cast<double>(samples);
    colours.push_back({static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n)});
  }
  return colours;
}

}  // namespace render::cine::vfx
