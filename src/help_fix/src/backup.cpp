#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "base/files.hpp"
#include "base/text.hpp"
#include "help_fix/data.hpp"
#include "tls/backups.hpp"

namespace help_fix::data {
namespace {

namespace fs = std::filesystem;

std::string file_name_of(const fs::path& settings) {
  const std::string name = settings.filename().string();
  if (name.empty() || base::to_valid_utf8(name) != name) return "settings";
  return name;
}

// Removes the entries that sort first until `kBackupsKept` remain.
std::expected<void, std::string> keep_newest(const fs::path& folder) {
  std::error_code error;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error) return std::unexpected(fmt::format("list {}: {}", folder.string(), error.message()));
  if (entries.size() <= kBackupsKept) return {};
  std::ranges::sort(entries, [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
  for (std::size_t i = 0; i + kBackupsKept < entries.size(); ++i) {
    if (!fs::remove(entries[i], error) || error)
      return std::unexpected(fmt::format("remove {}: {}", entries[i].string(), error.message()));
  }
  return {};
}

}  // namespace

std::expected<fs::path, std::string> backup(const fs::path& settings, std::uint64_t n, std::string_view tag,
                                            std::string_view bytes) {
  const fs::path folder = settings.parent_path() / kBackupFolder;
  if (auto made = base::create_private_dirs(folder); !made) return std::unexpected(made.error());
  const fs::path copy = folder / fmt::format("{:020}-{}-{}", n, tag, file_name_of(settings));
  if (auto written = tls::write_atomic(copy, bytes); !written) return std::unexpected(written.error());
  if (auto kept = keep_newest(folder); !kept) return std::unexpected(kept.error());
  return copy;
}

}  // namespace help_fix::data
