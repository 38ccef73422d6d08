#pragma once
// Files that must never be seen half-written.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Writes `contents` to a unique temporary file beside `target`
// (".<name>.tmp-<random>", locked while it is written), syncs it and renames
// it over `target`. An existing target keeps its permission bits; a new one
// gets `new_mode`. On failure the temporary is removed and the old file is
// untouched. The error text names the step that failed. Temporaries of the
// same target that killed saves left behind are removed first.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& target, std::string_view contents,
                                                   std::filesystem::perms new_mode = std::filesystem::perms(0600));

// Removes the temporaries of `target` that no live writer holds (left by
// saves that were killed); gives how many went.
std::size_t remove_stale_temporaries(const std::filesystem::path& target);

// Whether `path` is a regular file; false too when it cannot be looked at.
bool regular_file(const std::filesystem::path& path);

// Reads a whole regular file; nothing when it cannot be read. For the
// program's own files: one from outside is read with `read_capped`.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Moves an unreadable settings file aside as "<name>.bad-<UTC stamp>" so that
// defaults can be saved over it, keeping at most `keep` such copies (oldest
// removed first). Gives the new path, or nothing when there was no file.
std::optional<std::filesystem::path> move_aside(const std::filesystem::path& path, int keep = 3);

// Creates a folder and its parents private to the user (0700).
std::expected<void, std::string> create_private_dirs(const std::filesystem::path& dir);

}  // namespace base
