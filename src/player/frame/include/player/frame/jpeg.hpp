#pragma once
// JPEG pictures of output frames: camera shots and the front end's preview.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace player::frame {

// The JPEG file of a BGRA frame, taking every `step`-th pixel of every
// `step`-th row; `quality` 1..100.
std::expected<std::vector<std::uint8_t>, std::string> bgra_jpeg(std::span<const std::uint8_t> bgra,
                                                                std::uint32_t width, std::uint32_t height,
                                                                std::uint32_t step, int quality);

// The JPEG file of an RGBA picture (its alpha dropped) at full colour
// resolution, so that coloured edges and small text stay as sharp as in the
// picture; `quality` 1..100.
std::expected<std::vector<std::uint8_t>, std::string> rgba_jpeg(std::span<const std::uint8_t> rgba,
                                                                std::uint32_t width, std::uint32_t height,
                                                                int quality);

// The JPEG (quality 70) of an NV12 frame as standard base64 text.
std::expected<std::string, std::string> preview_jpeg_base64(std::span<const std::uint8_t> nv12,
                                                            std::uint32_t width, std::uint32_t height,
                                                            std::uint32_t step);

}  // namespace player::frame
