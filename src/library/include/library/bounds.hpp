#pragma once
// The bounds of a cache folder: the clips it keeps, the newest files of one
// kind, and poster downloads that were cut off. None of these reports an
// error: a file that cannot be read or deleted is skipped or left in place.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace library {

inline constexpr std::size_t kKeptClips = 200;
inline constexpr std::uint64_t kKeptClipBytes = 8ull << 30;

// The clip now on the camera, which cache eviction spares; nothing before the
// first mark. Any thread.
class CameraClip {
 public:
  void mark(std::string clip);
  std::optional<std::string> marked() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> clip_;
};

// Keeps the newest ".mp4" clips of the folder (not its subfolders) up to 200
// files and 8 GiB; from the first clip past either limit on, every older one
// is deleted, except `keep` and the clip on camera, which always stay (and
// count). Part files and side files are never touched.
void make_room(const std::filesystem::path& folder, const std::filesystem::path& keep, const CameraClip& on_camera);

// Deletes the folder's files with the extension (without its dot) beyond the
// `keep` newest by modification time.
void evict(const std::filesystem::path& folder, std::size_t keep, std::string_view extension);

// Deletes poster part files ("….still.….part") more than `max_age` older
// than `now`; files with a time after `now` stay.
void sweep_poster_parts(const std::filesystem::path& folder, std::chrono::seconds max_age,
                        std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

}  // namespace library
