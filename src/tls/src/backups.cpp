#include "tls/backups.hpp"

#include <algorithm>

#include "base/files.hpp"
#include "base/text.hpp"
#include "decimal.hpp"

namespace tls {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = "services.json.zarnell-";
constexpr std::string_view kSuffix = ".bak";
constexpr std::size_t kKept = 3;

fs::path folder_of(const fs::path& settings) {
  return settings.parent_path().empty() ? fs::path(".") : settings.parent_path();
}

bool is_backup_name(const std::string& name) {
  return base::is_valid_utf8(name) && name.starts_with(kPrefix) && name.ends_with(kSuffix);
}

// The backup copies in `folder`, oldest first: stamps of the same length sort
// by age.
std::expected<std::vector<fs::path>, std::string> list_backups(const fs::path& folder) {
  std::vector<fs::path> copies;
  std::error_code error;
  fs::directory_iterator entry(folder, error);
  for (const fs::directory_iterator end; !error && entry != end; entry.increment(error))
    if (is_backup_name(entry->path().filename().string())) copies.push_back(entry->path());
  if (error) return std::unexpected("list " + folder.string() + ": " + error.message());
  std::ranges::sort(copies);
  return copies;
}

}  // namespace

std::expected<fs::path, std::string> backup(const fs::path& settings, unsigned __int128 stamp) {
  const fs::path folder = folder_of(settings);
  const fs::path copy = folder / (std::string(kPrefix) + detail::decimal(stamp) + std::string(kSuffix));
  const auto bytes = base::read_file(settings);
  if (!bytes) return std::unexpected("copy " + settings.string() + ": cannot be read");
  if (auto written = base::write_file_atomic(copy, *bytes, fs::perms(0600)); !written)
    return std::unexpected("copy to " + written.error());

  auto copies = list_backups(folder);
  if (!copies) return std::unexpected(copies.error());
  for (std::size_t i = 0; i + kKept < copies->size(); ++i) {
    std::error_code error;
    fs::remove((*copies)[i], error);
    if (error) return std::unexpected("remove " + (*copies)[i].string() + ": " + error.message());
  }
  return copy;
}

std::expected<void, std::string> write_atomic(const fs::path& path, std::string_view bytes) {
  return base::write_file_atomic(path, bytes);
}

namespace flow {

std::vector<fs::path> backups(const fs::path& settings) {
  auto copies = list_backups(folder_of(settings)).value_or(std::vector<fs::path>{});
  std::ranges::reverse(copies);
  return copies;
}

}  // namespace flow
}  // namespace tls
