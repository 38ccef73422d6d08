#pragma once
// Where background loops and shield videos lie in the renderer's assets
// folder, how they are placed so that the renderer never opens half a copy,
// and how old loops are evicted. Folders and files are private to the user:
// the renderer runs as the same user.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace stage_output {

// Loop files kept by eviction, at most: a count and a total size.
inline constexpr std::size_t kKeptLoops = 20;
inline constexpr std::uint64_t kKeptLoopBytes = 2ull << 30;

// An id of 1 to 64 ASCII letters, digits, "-" and "_".
bool media_id_ok(std::string_view id);

// "<assets>/loops/<id>.mp4", none for a bad id.
std::optional<std::filesystem::path> loop_path(const std::filesystem::path& assets, std::string_view id);
// "<assets>/shields/<id>.mp4", none for a bad id.
std::optional<std::filesystem::path> shield_path(const std::filesystem::path& assets, std::string_view id);

// Copies `source` to "<id>.part" beside the target, then renames it over the
// target. A failed copy leaves its ".part" file behind.
std::expected<void, std::string> place_loop(const std::filesystem::path& assets, std::string_view id,
                                            const std::filesystem::path& source);

// Places like place_loop, then removes everything else in "shields". A
// folder that cannot be listed afterwards is an error, with the shield placed.
std::expected<void, std::string> place_shield(const std::filesystem::path& assets, std::string_view id,
                                              const std::filesystem::path& source);

// Keeps the loop in use and then the newest other loops within the count and
// size limits; removes the rest. Entries that cannot be read, files that are
// not ".mp4" and names that are not valid ids are left alone. Never fails.
void evict_loops(const std::filesystem::path& assets, std::string_view in_use);

}  // namespace stage_output
