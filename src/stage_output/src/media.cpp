/*
 * Maps media ids to paths in the assets folder, puts files there and limits how many loops stay.
 * Each path is built from an id that passed the character check, so an id can't name another
 * folder. Placing copies to a neighbouring file first and renames last, so a reader of the final
 * name sees the old file or the complete new one. Eviction lists the loops, sorts them by
 * importance and deletes those that no longer fit.
 */
#include "stage_output/media.hpp"

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/files.hpp"
#include "base/text.hpp"

namespace stage_output {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxIdBytes = 64;

std::optional<fs::path> media_path(const fs::path& assets, std::string_view folder, std::string_view id) {
  if (!media_id_ok(id)) return std::nullopt;
  return assets / folder / (std::string(id) + ".mp4");
}

std::string failure(std::string_view step, const fs::path& path, const std::error_code& error) {
  return std::string(step) + " " + path.string() + ": " + error.message();
}

// Copies through "<target stem>.part" and renames it over the target.
std::expected<void, std::string> place(const fs::path& target, const fs::path& source) {
  if (auto made = base::create_private_dirs(target.parent_path()); !made) return made;
  fs::path part = target;
  // The part file must be in the target's folder, since a rename can't cross file systems. Ids
  // hold no dot, so "a.mp4" becomes "a.part", which the loop listing skips by its extension.
  part.replace_extension(".part");
  std::error_code error;
  fs::copy_file(source, part, fs::copy_options::overwrite_existing, error);
  if (error) return std::unexpected(failure("copy to", part, error));
  // Done before the rename, so the file never appears under its final name with the permissions
  // copied from the source.
  fs::permissions(part, fs::perms::owner_read | fs::perms::owner_write, error);
  if (error) return std::unexpected(failure("restrict", part, error));
  fs::rename(part, target, error);
  if (error) return std::unexpected(failure("rename", part, error));
  return {};
}

struct LoopFile {
  std::string id;
  fs::file_time_type modified;
  std::uintmax_t size = 0;
};

std::vector<LoopFile> listed_loops(const fs::path& folder) {
  std::vector<LoopFile> loops;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return loops;
  for (const fs::directory_entry& entry : it) {
    const fs::path& path = entry.path();
    if (path.extension() != ".mp4") continue;
    std::string id = path.stem().string();
    if (!base::is_valid_utf8(id)) continue;
    std::error_code read_error;
    // Each entry has its own error code: a file that vanishes during the listing is skipped and
    // the others are still returned.
    const std::uintmax_t size = fs::file_size(path, read_error);  // follows links
    if (read_error) continue;
    const fs::file_time_type modified = fs::last_write_time(path, read_error);
    if (read_error) continue;
    loops.push_back(LoopFile{std::move(id), modified, size});
  }
  return loops;
}

}  // namespace

bool media_id_ok(std::string_view id) {
  return !id.empty() && id.size() <= kMaxIdBytes && std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::optional<fs::path> loop_path(const fs::path& assets, std::string_view id) {
  return media_path(assets, "loops", id);
}

std::optional<fs::path> shield_path(const fs::path& assets, std::string_view id) {
  return media_path(assets, "shields", id);
}

std::expected<void, std::string> place_loop(const fs::path& assets, std::string_view id, const fs::path& source) {
  const auto target = loop_path(assets, id);
  if (!target) return std::unexpected("invalid loop id");
  return place(*target, source);
}

std::expected<void, std::string> place_shield(const fs::path& assets, std::string_view id, const fs::path& source) {
  const auto target = shield_path(assets, id);
  if (!target) return std::unexpected("invalid shield id");
  if (auto placed = place(*target, source); !placed) return placed;
  std::error_code error;
  fs::directory_iterator it(target->parent_path(), error);
  if (error) return std::unexpected(failure("list", target->parent_path(), error));
  for (const fs::directory_entry& entry : it) {
    std::error_code ignored;
    // Also clears part files left by earlier failed copies. Errors are ignored, as the new shield
    // is already in place.
    if (entry.path() != *target) fs::remove(entry.path(), ignored);
  }
  return {};
}

void evict_loops(const fs::path& assets, std::string_view in_use) {
  std::vector<LoopFile> loops = listed_loops(assets / "loops");
  // The loop in use comes first, so its size is counted before the others compete for the space.
  std::ranges::stable_sort(loops, [&](const LoopFile& a, const LoopFile& b) {
    const bool a_used = a.id == in_use;
    const bool b_used = b.id == in_use;
    if (a_used != b_used) return a_used;
    return a.modified > b.modified;
  });
  std::size_t kept = 0;
  std::uintmax_t kept_bytes = 0;
  for (const LoopFile& loop : loops) {
    // The loop in use stays whatever its size. For the others, with 1.9 GiB kept, a 0.3 GiB loop
    // is removed, but an older one of 0.05 GiB after it still fits and stays.
    if (loop.id != in_use && (kept == kKeptLoops || kept_bytes + loop.size > kKeptLoopBytes)) {
      // A stem that is not a valid id gives no path here, so that file stays on disk.
      if (const auto path = loop_path(assets, loop.id)) {
        std::error_code ignored;
        fs::remove(*path, ignored);
      }
      continue;
    }
    ++kept;
    kept_bytes += loop.size;
  }
}

}  // namespace stage_output
