#pragma once
// The frame files of a stinger source folder: "frames/f0000.png" onward (at
// least four digits), or a WebP of the same name where the PNG is missing.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace show_trans::clip {

std::filesystem::path frame_path(const std::filesystem::path& folder, std::uint32_t frame);
std::filesystem::path webp_frame_path(const std::filesystem::path& folder, std::uint32_t frame);

// Straight-alpha RGBA pixels of frame `frame`, width x height x 4 bytes: the
// WebP when the PNG is not an existing file but the WebP is, else the PNG.
std::expected<std::vector<std::uint8_t>, std::string> read_frame(const std::filesystem::path& folder,
                                                                 std::uint32_t frame, std::uint32_t width,
                                                                 std::uint32_t height);

// A PNG that decodes, after the usual expansions, to 8-bit RGBA of exactly
// this size. The size is checked before any pixel is decoded.
std::expected<std::vector<std::uint8_t>, std::string> read_png(const std::filesystem::path& path,
                                                               std::uint32_t width, std::uint32_t height);

// A WebP of exactly this size; one without alpha gets alpha 255. The size is
// checked from the file's header before decoding.
std::expected<std::vector<std::uint8_t>, std::string> read_webp(const std::filesystem::path& path,
                                                                std::uint32_t width, std::uint32_t height);

}  // namespace show_trans::clip
