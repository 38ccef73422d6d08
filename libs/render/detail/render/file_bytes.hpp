#pragma once
// The files a scene names: their modification time, and reading one whole,
// never more than a cap: a file that grows while it is read stops at the cap
// plus one byte, so the caller can tell it is too large without holding all
// of it. A file the scene names is confined to the scene's folder: one that
// leads out of it is treated as missing.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace render {

// A modification time to the nanosecond.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanos = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

// The file's modification time and size, following symbolic links; an
// error is the system's message.
struct FileFacts {
  FileTime modified;
  std::uint64_t size = 0;
};
std::expected<FileFacts, std::string> file_facts(const std::filesystem::path& path);

// `relative` joined to the scene folder `dir`, or the system's message for
// a missing file when the result leads outside `dir`.
std::expected<std::filesystem::path, std::string> scene_file(const std::filesystem::path& dir,
                                                             const std::filesystem::path& relative);

// At most `cap` + 1 bytes of the file; an error is the system's message.
std::expected<std::string, std::string> read_capped(const std::filesystem::path& path, std::uint64_t cap);

}  // namespace render

namespace render::detail {

// The whole file, for the readers of the character formats; an error is
// "{path}: {reason}".
std::expected<std::vector<std::byte>, std::string> read_bytes(const std::filesystem::path& path);

}  // namespace render::detail
