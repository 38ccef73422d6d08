/*
 * Loads pack.json into a checked `Pack` and keeps loaded packs in memory, keyed by folder.
 * `PackCache::load` compares the modification time of pack.json with the kept one and returns the
 * kept pack on a match; otherwise it calls `load`, which reads the capped text, turns it into a
 * raw record and hands that to `parse`. `mutex_` guards the map but is not held while a pack is
 * read and parsed, so a slow load does not block other callers.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/read_capped.hpp"
#include "base/text.hpp"
#include "beneath.hpp"
#include "json/read.hpp"
#include "player/roomfx/load.hpp"

namespace player::roomfx {
namespace {

constexpr std::size_t kCacheEntries = 16;
constexpr std::string_view kPackFile = "pack.json";

bool good_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::expected<std::string, std::string> read_pack_file(const std::filesystem::path& pack_dir) {
  auto folder = open_folder(pack_dir);
  if (!folder) return std::unexpected(std::move(folder.error().reason));
  auto file = base::open_regular_beneath(folder->get(), kPackFile);
  if (!file) return std::unexpected(file.error().error == EXDEV ? leaves_the_pack(kPackFile) : file.error().reason);
  auto text = base::read_capped(file->get(), kPackJsonBytes);
  if (!text) return std::unexpected(text.error().too_large ? text.error().about(kPackFile) : text.error().reason);
  if (!base::is_valid_utf8(*text)) return std::unexpected(std::string(kPackFile) + ": not text");
  return std::move(*text);
}

}  // namespace

// The name becomes a single path component: with only letters, digits, `-` and `_` allowed,
// neither a slash nor a dot can get in. "rain-2" gives data_dir/fxpacks/rain-2.fxpack.
std::optional<std::filesystem::path> dir(const std::filesystem::path& data_dir, std::string_view name) {
  if (name.empty() || name.size() > 64 || !std::all_of(name.begin(), name.end(), good_name_char)) return std::nullopt;
  return data_dir / "fxpacks" / (std::string(name) + ".fxpack");
}

std::expected<Pack, std::string> load(const std::filesystem::path& pack_dir) {
  auto text = read_pack_file(pack_dir);
  if (!text) return std::unexpected(std::move(text.error()));
  auto record = json::read<raw::Pack>(*text);
  if (!record) return std::unexpected(std::move(record.error().message));
  return parse(*record, pack_dir, pack_files(pack_dir));
}

std::expected<Shared, std::string> PackCache::load(const std::filesystem::path& pack_dir) {
  struct stat st {};
  // The time is taken before the file is read. If the file changes in between, the entry carries
  // the older time and the next call loads it again.
  if (::stat((pack_dir / kPackFile).c_str(), &st) != 0) return std::unexpected(std::strerror(errno));
  const ModTime modified{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  {
    std::lock_guard lock(mutex_);
    if (const auto found = packs_.find(pack_dir); found != packs_.end() && found->second.first == modified)
      return found->second.second;
  }
  auto loaded = roomfx::load(pack_dir);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  Shared pack = std::make_shared<const Pack>(std::move(*loaded));
  // Two callers may have loaded the same folder at once; the later one replaces the entry, and
  // each keeps a valid pack of its own.
  std::lock_guard lock(mutex_);
  // A 17th folder empties the whole map first, while a reload of a folder already in it does not.
  // Packs still in use live on through their shared pointers.
  if (packs_.size() >= kCacheEntries && !packs_.contains(pack_dir)) packs_.clear();
  packs_.insert_or_assign(pack_dir, std::make_pair(modified, pack));
  return pack;
}

std::size_t PackCache::size() const {
  std::lock_guard lock(mutex_);
  return packs_.size();
}

}  // namespace player::roomfx
