/*
 * Keeps the clips folder within its limits by deleting old files. Clips, images and sounds are
 * ranked by modification time through one shared listing, and what falls past a count or size
 * limit is removed; leftover poster downloads are judged by age instead. Deletion is best effort:
 * a file that cannot be removed stays until a later pass. The clip marked as on camera is read
 * under a mutex, so marking may happen on another thread.
 */
#include "library/bounds.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/text.hpp"
#include "library/library.hpp"

namespace library {
namespace {

namespace fs = std::filesystem;

struct Candidate {
  fs::file_time_type time;
  std::uintmax_t size = 0;
  fs::path path;
};

// The folder's entries of the extension whose metadata reads, newest first;
// equal times keep the listing order.
std::vector<Candidate> newest_first(const fs::path& folder, std::string_view extension) {
  const std::string dotted = "." + std::string(extension);
  std::vector<Candidate> found;
  std::error_code error;
  // A folder that is missing or unreadable sets the error and yields an empty list, so callers
  // then delete nothing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != dotted) continue;
    std::error_code entry_error;
    const auto size = it->file_size(entry_error);
    if (entry_error) continue;
    const auto time = it->last_write_time(entry_error);
    if (!entry_error) found.push_back({time, size, it->path()});
  }
  std::ranges::stable_sort(found, std::ranges::greater{}, &Candidate::time);
  return found;
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

void CameraClip::mark(std::string clip) {
  std::lock_guard lock(mutex_);
  clip_ = std::move(clip);
}

std::optional<std::string> CameraClip::marked() const {
  std::lock_guard lock(mutex_);
  return clip_;
}

void make_room(const fs::path& folder, const fs::path& keep, const CameraClip& on_camera) {
  std::vector<fs::path> protected_paths{keep};
  if (auto clip = on_camera.marked()) protected_paths.emplace_back(std::move(*clip));
  std::size_t count = 0;
  std::uint64_t total = 0;
  bool over = false;
  for (const Candidate& clip : newest_first(folder, "mp4")) {
    // Once a limit is hit this stays true, so a small older clip is not kept in place of a larger
    // newer one.
    over = over || count >= kKeptClips || total + clip.size > kKeptClipBytes;
    // fs::path compares component by component: "a//b.mp4" is "a/b.mp4".
    if (over && std::ranges::find(protected_paths, clip.path) == protected_paths.end()) {
      remove_quietly(clip.path);
      continue;
    }
    // Protected clips count towards both totals too, so keeping an old one can leave the folder
    // above its limits.
    ++count;
    total += clip.size;
  }
}

void evict(const fs::path& folder, std::size_t keep, std::string_view extension) {
  const auto files = newest_first(folder, extension);
  for (std::size_t i = keep; i < files.size(); ++i) remove_quietly(files[i].path);
}

void sweep_poster_parts(const fs::path& folder, std::chrono::seconds max_age, fs::file_time_type now) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().native();
    if (!base::is_valid_utf8(name) || !name.ends_with(".part") || name.find(".still.") == std::string::npos) continue;
    std::error_code entry_error;
    const auto time = it->last_write_time(entry_error);
    // A time in the future gives no usable age, so that file is left alone.
    if (entry_error || time > now) continue;
    if (now - time > max_age) remove_quietly(it->path());
  }
}

}  // namespace library
