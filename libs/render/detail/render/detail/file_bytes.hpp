#pragma once
// The files a scene names: their modification time and size, and where they
// lie. A file the scene names is confined to the scene's folder with
// `base::confine`. They are read with `base::read_capped`.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace render {

// The JSON files that come with a scene's models (gear and element manifests,
// face rigs) list some hundreds of pieces or points at most.
inline constexpr std::uint64_t kManifestFileCap = 1ull << 20;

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

// `relative` joined to the scene folder `dir`, or why it is not confined to
// it (`base::confine`'s reason).
std::expected<std::filesystem::path, std::string> scene_file(const std::filesystem::path& dir,
                                                             const std::filesystem::path& relative);

}  // namespace render
