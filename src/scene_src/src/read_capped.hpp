#pragma once
// Whole picture files from anywhere on the user's disk, read only when they
// are no larger than the input allows (through `base::read_capped`), with
// the texts the inputs show.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace scene_src {

inline constexpr std::uint64_t kPictureFileCap = 64ull << 20;

// The file's bytes; "cannot open {path}: {reason}" when it cannot be read or
// is not a regular file, and `too_big` (before reading) when it holds more
// than `cap` bytes, also when it grew past `cap` since its size was read.
std::expected<std::vector<std::uint8_t>, std::string> read_capped(const std::filesystem::path& path, std::uint64_t cap,
                                                                  std::string_view too_big);

}  // namespace scene_src
