#pragma once
// Opening files of a pack folder so that nothing outside it is ever reached:
// the kernel refuses any step of the path, symbolic links included, that
// would leave the folder (EXDEV).
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/owned_fd.hpp"

namespace player::roomfx {

// The most a pack's files may hold, each checked on the file's size before
// it is read. pack.json: the format's limits (8 layers, 64 camera keys, 16
// lines of 64 keys) stay far below 256 KiB. A table or picture: a 64-point
// Cube LUT written with nine digits a value is about 10 MiB, and a sprite of
// 1,048,576 pixels about 4 MiB even uncompressed.
inline constexpr std::size_t kPackJsonBytes = 1u << 20;
inline constexpr std::size_t kPackFileBytes = 16u << 20;

// Errors are errno values.
std::expected<base::OwnedFd, int> open_folder(const std::filesystem::path& dir);
std::expected<base::OwnedFd, int> open_beneath(int dir_fd, const std::filesystem::path& relative);
// The whole file; EFBIG when it holds more than `max_bytes`, found from its
// size before anything is read (and while reading, should it grow).
std::expected<std::string, int> read_all(int fd, std::size_t max_bytes);
// "{path}: larger than {max_bytes} bytes".
std::string too_large(std::string_view path, std::size_t max_bytes);

}  // namespace player::roomfx
