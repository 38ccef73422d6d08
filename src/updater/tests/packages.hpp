#pragma once
// Update packages and install folders made at test time: gzip-compressed tars
// written entry by entry, so a test can put in names and links that no honest
// packer would. They are packed at the fastest gzip level: a package can hold a
// whole test program of some hundred megabytes, and unpacking reads every level
// alike.
#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "signing.hpp"

namespace updater::testing {

struct Entry {
  enum Kind { File, Folder, Link, HardLink, Fifo } kind = File;
  std::string name;
  std::string content;  // a file's bytes, or a link's target
  int mode = 0644;
};

inline void write_package(const std::filesystem::path& file, const std::vector<Entry>& entries) {
  archive* out = archive_write_new();
  archive_write_add_filter_gzip(out);
  archive_write_set_filter_option(out, "gzip", "compression-level", "1");
  archive_write_set_format_pax_restricted(out);
  if (archive_write_open_filename(out, file.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write package");
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case Entry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case Entry::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case Entry::Link:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case Entry::HardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
      case Entry::Fifo:
        archive_entry_set_filetype(entry, AE_IFIFO);
        break;
    }
    archive_write_header(out, entry);
    if (e.kind == Entry::File) archive_write_data(out, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  archive_write_close(out);
  archive_write_free(out);
}

// The entries of a complete install whose "which" file says `which`.
inline std::vector<Entry> install_entries(const std::string& which) {
  return {{Entry::Folder, "bin", "", 0755},
          {Entry::File, "bin/zarnell-studio", "#!/bin/sh\n", 0755},
          {Entry::File, "zarnell-install", ""},
          {Entry::File, "which", which},
          {Entry::Link, "bin/which", "../which"}};
}

// An installed copy in `folder`, as a package would have put it there.
inline void make_install(const std::filesystem::path& folder, const std::string& which) {
  std::filesystem::create_directories(folder / "bin");
  write_text(folder / "bin/zarnell-studio", "#!/bin/sh\n");
  write_text(folder / "zarnell-install", "");
  write_text(folder / "which", which);
}

}  // namespace updater::testing
