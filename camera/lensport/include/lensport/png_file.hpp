#pragma once
// PNG files of received camera frames.
#include <expected>
#include <filesystem>
#include <string>

#include "camcore/surface.hpp"

namespace lensport {

// Writes the frame as an 8-bit RGBA PNG (private to the user), atomically.
std::expected<void, std::string> write_png(const camcore::SharedSurface& frame, const std::filesystem::path& file);

}  // namespace lensport
