// Unpacking a checked package into a fresh folder and swapping it in by
// renames, so that the renderer finds either the whole old world or the whole
// new one. Nothing from a package leads out of its folder: files are created
// exclusively and never through a link, and left-over folders are removed
// without following links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>

#include "base/files.hpp"
#include "base/owned_fd.hpp"
#include "base/read_capped.hpp"
#include "stage_world/world.hpp"

namespace stage_world {
namespace {

namespace fs = std::filesystem;

void remove_tree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);  // removes links themselves, never what they point at
}

std::expected<std::string, std::string_view> read_package(const fs::path& package) {
  // A package whose size cannot be read counts as too large, as does an empty one.
  std::error_code error;
  const std::uintmax_t size = fs::file_size(package, error);
  if (error || size == 0) return std::unexpected(kTooLarge);
  auto bytes = base::read_capped(package, kMaxPackageBytes);
  if (!bytes) return std::unexpected(bytes.error().too_large ? kTooLarge : kCouldNotWrite);
  return std::move(*bytes);
}

// Raw DEFLATE into a buffer of at most `size` + 1 bytes, so that data that
// inflate to more than declared stop one byte past it.
std::optional<std::string> inflate_entry(std::string_view data, std::uint64_t size) {
  std::string out(size + 1, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END && result != Z_BUF_ERROR) return std::nullopt;
  out.resize(produced);
  return out;
}

std::uint32_t crc32_of(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (!bytes.empty()) {
    const auto piece = static_cast<uInt>(std::min<std::size_t>(bytes.size(), UINT_MAX));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), piece);
    bytes.remove_prefix(piece);
  }
  return static_cast<std::uint32_t>(crc);
}

// Makes the folders from `root` (which exists) down to `folder`, private to
// the user; a name that is there already must be a real folder.
bool make_folders(const fs::path& root, const fs::path& folder) {
  fs::path at = root;
  for (const fs::path& part : folder.lexically_relative(root)) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) == 0) continue;
    struct stat status {};
    if (errno != EEXIST || ::lstat(at.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  }
  return true;
}

bool write_new_file(const fs::path& target, std::string_view bytes) {
  base::OwnedFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::close(fd.release()) == 0 && ok;
}

std::expected<void, std::string_view> unpack(std::string_view package, const std::vector<Entry>& entries,
                                             const fs::path& fresh) {
  if (!base::create_private_dirs(fresh.parent_path()) || !make_folders(fresh.parent_path(), fresh))
    return std::unexpected(kCouldNotWrite);
  std::uint64_t unpacked = 0;
  for (const Entry& entry : entries) {
    const auto target = out_path(fresh, entry.name);
    if (!target) return std::unexpected(kBadEntryName);
    const std::string_view data = package.substr(entry.start, entry.end - entry.start);
    std::optional<std::string> bytes = entry.deflated ? inflate_entry(data, entry.size) : std::string(data);
    if (!bytes || bytes->size() != entry.size || crc32_of(*bytes) != entry.crc) return std::unexpected(kDamaged);
    unpacked += bytes->size();
    if (unpacked > kMaxUnpackedBytes) return std::unexpected(kTooLargeUnpacked);
    if (!make_folders(fresh, target->parent_path()) || !write_new_file(*target, *bytes))
      return std::unexpected(kCouldNotWrite);
  }
  return {};
}

void write_digest(const fs::path& file, std::string_view digest) {
  (void)base::write_file_atomic(file, digest);  // a missing digest only costs a download
}

}  // namespace

std::expected<void, std::string_view> install(const fs::path& package, const fs::path& assets, std::string_view id,
                                              std::string_view sha256) {
  const auto world = world_dir(assets, id);
  if (!world) return std::unexpected(kBadWorldId);
  const auto bytes = read_package(package);
  if (!bytes) return std::unexpected(bytes.error());
  const auto entries = plan(*bytes);
  if (!entries) return std::unexpected(entries.error());

  const fs::path fresh = beside(assets, id, "new");
  const fs::path old = beside(assets, id, "old");
  const fs::path digest = beside(assets, id, "sha256");
  remove_tree(fresh);
  remove_tree(old);
  if (auto unpacked = unpack(*bytes, *entries, fresh); !unpacked) {
    remove_tree(fresh);
    return unpacked;
  }

  std::error_code error;
  const bool existed = fs::exists(fs::symlink_status(*world, error));
  const std::optional<std::string> previous = base::read_file(digest);
  fs::remove(digest, error);
  bool swapped = true;
  if (existed) {
    fs::rename(*world, old, error);
    swapped = !error;
  }
  if (swapped) {
    fs::rename(fresh, *world, error);
    swapped = !error;
  }
  if (swapped) {
    write_digest(digest, sha256);
    remove_tree(old);
    return {};
  }
  if (existed && !fs::exists(fs::symlink_status(*world, error))) fs::rename(old, *world, error);
  if (previous) write_digest(digest, *previous);
  remove_tree(fresh);
  return std::unexpected(kCouldNotWrite);
}

}  // namespace stage_world
