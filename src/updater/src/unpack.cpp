#include "updater/unpack.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace updater {
namespace {

namespace fs = std::filesystem;

struct ReaderClose {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriterClose {
  void operator()(archive* a) const { archive_write_free(a); }
};

// A relative name whose parts are all plain names (no "..", no absolute root).
bool confined_name(const fs::path& name) {
  if (name.empty() || name.has_root_path()) return false;
  for (const auto& part : name)
    if (part == "..") return false;
  return true;
}

// A link target that stays inside the package: some leading ".." that climb
// no higher than the link's own folder, then plain names only. The link's
// folders are real folders (nothing is written through a link), so the
// leading ".." climb exactly as far as they read; a later "." or ".." after a
// name could step back through another link and is refused.
bool inner_link(const fs::path& link_name, const fs::path& target) {
  if (target.empty() || target.has_root_path()) return false;
  int room = 0;  // the depth of the link's folder
  for (const auto& part : link_name.parent_path())
    if (part != "." && !part.empty()) ++room;
  bool climbing = true;
  for (const auto& part : target) {
    if (part == ".." && climbing) {
      if (--room < 0) return false;
    } else if (part == ".." || part == "." || part.empty()) {
      return false;
    } else {
      climbing = false;
    }
  }
  return !climbing;
}

std::expected<void, std::string> check_entry(archive_entry* entry) {
  const char* raw_name = archive_entry_pathname(entry);
  const std::string name = raw_name ? raw_name : "";
  if (!confined_name(name)) return std::unexpected("the update package holds a name outside its folder: " + name);
  if (archive_entry_hardlink(entry)) return std::unexpected("the update package holds a hard link: " + name);
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
      return {};
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      if (!target || !inner_link(name, target))
        return std::unexpected("the update package holds a link leading out of it: " + name);
      return {};
    }
    default:
      return std::unexpected("the update package holds something other than files, folders and links: " + name);
  }
}

std::string archive_error(archive* a, std::string_view what) {
  const char* text = archive_error_string(a);
  return std::string(what) + ": " + (text ? text : "unknown error");
}

}  // namespace

std::expected<void, std::string> unpack(const fs::path& package, const fs::path& into) {
  std::unique_ptr<archive, ReaderClose> reader(archive_read_new());
  std::unique_ptr<archive, WriterClose> writer(archive_write_disk_new());
  if (!reader || !writer) return std::unexpected(std::string("cannot unpack the update: out of memory"));
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  // Permissions (the program's execute bit) are kept; owners and times are not.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_filename(reader.get(), package.c_str(), 1 << 16) != ARCHIVE_OK)
    return std::unexpected(archive_error(reader.get(), "cannot open the update package"));

  for (;;) {
    archive_entry* entry = nullptr;
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    if (next != ARCHIVE_OK) return std::unexpected(archive_error(reader.get(), "cannot read the update package"));
    if (auto checked = check_entry(entry); !checked) return checked;
    // Written under the target folder by full name, so no working folder is involved.
    archive_entry_set_pathname(entry, (into / archive_entry_pathname(entry)).c_str());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
      return std::unexpected(archive_error(writer.get(), "cannot unpack the update"));
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int read = ARCHIVE_OK;
    while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK)
      if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
        return std::unexpected(archive_error(writer.get(), "cannot unpack the update"));
    if (read != ARCHIVE_EOF) return std::unexpected(archive_error(reader.get(), "cannot read the update package"));
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
      return std::unexpected(archive_error(writer.get(), "cannot unpack the update"));
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    return std::unexpected(archive_error(writer.get(), "cannot unpack the update"));
  return {};
}

}  // namespace updater
