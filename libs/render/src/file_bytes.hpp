#pragma once
// A whole file read into memory for the readers of the character formats.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace render::detail {

// The file's bytes, or "{path}: {reason}".
std::expected<std::vector<std::byte>, std::string> read_bytes(const std::filesystem::path& path);

}  // namespace render::detail
