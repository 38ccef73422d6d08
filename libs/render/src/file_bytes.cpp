/*
 * Looks up a file's size and modification time through stat, and resolves scene-relative paths
 * through base::confine, with every failure handed back as text.
 */
#include "render/detail/file_bytes.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "base/confine.hpp"

namespace render {

namespace {

std::string system_message(int error) { return std::generic_category().message(error); }

}  // namespace

std::expected<FileFacts, std::string> file_facts(const std::filesystem::path& path) {
  struct stat info{};
  // The errno value is turned into text at once, since a later library call could overwrite it.
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(system_message(errno));
  return FileFacts{{info.st_mtim.tv_sec, info.st_mtim.tv_nsec}, static_cast<std::uint64_t>(info.st_size)};
}

std::expected<std::filesystem::path, std::string> scene_file(const std::filesystem::path& dir,
                                                             const std::filesystem::path& relative) {
  return base::confine(dir, relative);
}

}  // namespace render
