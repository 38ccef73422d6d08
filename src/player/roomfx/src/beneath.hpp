#pragma once
// Opening files of a pack folder so that nothing outside it is ever reached:
// the folder is opened here, its files with `base::open_regular_beneath`,
// where the kernel refuses any step of the path, symbolic links included,
// that would leave the folder (EXDEV).
#include <cstddef>
#include <expected>
#include <filesystem>

#include "base/open_file.hpp"

namespace player::roomfx {

// The most a pack's files may hold, each read with `base::read_capped`.
// pack.json: the format's limits (8 layers, 64 camera keys, 16 lines of 64
// keys) stay far below 256 KiB. A table or picture: a 64-point
// Cube LUT written with nine digits a value is about 10 MiB, and a sprite of
// 1,048,576 pixels about 4 MiB even uncompressed.
inline constexpr std::size_t kPackJsonBytes = 1u << 20;
inline constexpr std::size_t kPackFileBytes = 16u << 20;

std::expected<base::OwnedFd, base::OpenFailure> open_folder(const std::filesystem::path& dir);

}  // namespace player::roomfx
