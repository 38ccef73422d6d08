#pragma once
// The picture cache's files: "{sha256 of the link}.img" holding the bytes as
// downloaded, written through "{name}.part", the newest kDiskFiles kept.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace player_overlay {

// 64 lower-case hexadecimal digits of the link's SHA-256.
std::string disk_name(std::string_view link);

// The bytes of a regular file of at most `limit` bytes.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::uint64_t limit);

// Writes "{name}.part" (0600, the folder made 0700 when missing), renames it to
// "{name}.img" and keeps the newest kDiskFiles pictures. Errors end it quietly.
void store_picture(const std::filesystem::path& folder, const std::string& name, std::string_view bytes);

}  // namespace player_overlay
