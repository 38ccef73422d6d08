#pragma once
// The brand card drawn when no designed standby card is available: the
// product's name, its second word in the accent colour, over a short bar.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace camcore {

namespace IdleFrame {
// The bold face of the DejaVu fonts the project installs, or an error naming
// the files looked for.
std::expected<std::filesystem::path, std::string> font_path();

// Draws the brand card into a BGRA picture (bytesPerRow a multiple of 4).
// Fails without touching the memory when no font or no drawing surface is
// available.
std::expected<void, std::string> render(std::uint8_t* into, long width, long height, long bytesPerRow);
}  // namespace IdleFrame

}  // namespace camcore
