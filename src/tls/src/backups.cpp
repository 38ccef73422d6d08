/*
 * Keeps stamped copies of the settings file in its own folder and replaces the file itself
 * atomically. Backups and set-aside unreadable files share one copying routine and differ only in
 * their suffix, which also keeps their counts apart: three of each stay, and setting a file aside
 * never removes a backup. The stamp in the name is what orders the copies, so file times play no
 * part.
 */
#include "tls/backups.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/text.hpp"
#include "decimal.hpp"

namespace tls {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = "services.json.zarnell-";
constexpr std::string_view kBackupSuffix = ".bak";
constexpr std::string_view kAsideSuffix = ".unreadable";
constexpr std::size_t kKept = 3;

// A bare "services.json" has an empty parent path, which cannot be listed, so the current folder
// stands in for it.
fs::path folder_of(const fs::path& settings) {
  return settings.parent_path().empty() ? fs::path(".") : settings.parent_path();
}

bool is_copy_name(const std::string& name, std::string_view suffix) {
  return base::is_valid_utf8(name) && name.starts_with(kPrefix) && name.ends_with(suffix);
}

// The copies ending in `suffix` in `folder`, oldest first: stamps of the same
// length sort by age.
std::expected<std::vector<fs::path>, std::string> list_copies(const fs::path& folder, std::string_view suffix) {
  std::vector<fs::path> copies;
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error))
    if (is_copy_name(entry->path().filename().string(), suffix)) copies.push_back(entry->path());
  // An error from opening the folder or from stepping through it ends the loop and arrives here; a
  // partial list is dropped, since pruning by it could pick the wrong copies.
  if (error) return std::unexpected("list " + folder.string() + ": " + error.message());
  std::ranges::sort(copies);
  return copies;
}

// Copies the settings file beside itself, private to the user, with the
// stamp and `suffix` in its name, then keeps the three newest such copies.
std::expected<fs::path, std::string> copy_beside(const fs::path& settings, unsigned __int128 stamp,
                                                 std::string_view suffix) {
  const fs::path folder = folder_of(settings);
  const fs::path copy = folder / (std::string(kPrefix) + detail::decimal(stamp) + std::string(suffix));
  const auto bytes = base::read_file(settings);
  if (!bytes) return std::unexpected("copy " + settings.string() + ": cannot be read");
  if (auto written = base::write_file_atomic(copy, *bytes, fs::perms(0600)); !written)
    return std::unexpected("copy to " + written.error());

  auto copies = list_copies(folder, suffix);
  if (!copies) return std::unexpected(copies.error());
  // With five copies, indexes 0 and 1 are removed and the three newest stay. Adding kKept to `i`
  // avoids `size() - kKept`, which would wrap round to a huge number with fewer than three copies.
  for (std::size_t i = 0; i + kKept < copies->size(); ++i) {
    std::error_code error;
    fs::remove((*copies)[i], error);
    // A failed clean-up fails the whole call although the new copy exists, and `edit` then leaves
    // the settings unchanged.
    if (error) return std::unexpected("remove " + (*copies)[i].string() + ": " + error.message());
  }
  return copy;
}

}  // namespace

std::expected<fs::path, std::string> backup(const fs::path& settings, unsigned __int128 stamp) {
  return copy_beside(settings, stamp, kBackupSuffix);
}

std::expected<fs::path, std::string> set_aside(const fs::path& settings, unsigned __int128 stamp) {
  return copy_beside(settings, stamp, kAsideSuffix);
}

std::expected<void, std::string> write_atomic(const fs::path& path, std::string_view bytes) {
  return base::write_file_atomic(path, bytes);
}

namespace flow {

std::vector<fs::path> backups(const fs::path& settings) {
  // A folder that cannot be listed counts as having no backups.
  auto copies = list_copies(folder_of(settings), kBackupSuffix).value_or(std::vector<fs::path>{});
  std::ranges::reverse(copies);
  return copies;
}

}  // namespace flow
}  // namespace tls
