#pragma once
// The pixels of one flipbook atlas, built from a folder of PNG frames or
// one atlas picture, with its optional density and motion atlases folded
// in, and the per-frame emission colours the effects light the face with.
// Every picture's size is checked on its header before its pixels are
// decoded, so a small file claiming a huge picture is refused unread. Plain
// computation on any thread.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture_decode/picture.hpp"

namespace render::cine::vfx {

// Frames taken from one folder at most.
inline constexpr std::uint32_t kMaxFolderFrames = 1024;

// Decodes the picture at `path` as straight RGBA, the decoder chosen by the
// file's extension; `check` sees the header's size first. A refusal is the
// check's own text, any other failure "vfx {path}: {reason}".
std::expected<picture_decode::Rgba, std::string> load_rgba_frame(const std::filesystem::path& path,
                                                                 const picture_decode::SizeCheck& check);

// What an atlas is built from: absolute paths and the record's grid.
struct AtlasSource {
  std::filesystem::path src;
  std::optional<std::filesystem::path> density;
  std::optional<std::filesystem::path> motion;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  std::optional<std::uint32_t> frames;
};

struct AtlasPixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  std::uint32_t frame_count = 1;
  bool motion = false;  // grey emission in red, motion in green and blue
  std::vector<std::uint8_t> rgba;
};

// The grid of a folder of `frames` frames: ceil(sqrt(n)) columns, as many
// rows as they fill.
std::array<std::uint32_t, 2> folder_grid(std::uint32_t frames);

// Builds the atlas of `source` (a folder when `src` is one), refusing a
// picture over `limit` texels a side or 64 MiB of base-level pixels.
std::expected<AtlasPixels, std::string> build_atlas(const AtlasSource& source, std::uint32_t limit);

// The mean emission of each of the first `frame_count` frames: every fourth
// texel of a frame's tile, each adding its squared channels weighted by its
// alpha (the squared red three times when the atlas carries motion).
std::vector<std::array<float, 3>> vfx_frames(std::uint32_t cols, std::uint32_t frame_width,
                                             std::uint32_t frame_height, std::span<const std::uint8_t> rgba,
                                             std::uint32_t atlas_width, bool motion, std::uint32_t frame_count);

}  // namespace render::cine::vfx
