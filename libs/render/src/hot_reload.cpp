// Polling a few files and shader folders for changes.
#include "render/detail/hot_reload.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

namespace render::hotreload {

// A file that cannot be examined gives an empty stamp, so its disappearance and its return both
// count as changes.
FileStamp watch_stamp(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  // The size also catches an edit that leaves the modification time the same.
  return Stamp{info.st_mtim, static_cast<std::uintmax_t>(info.st_size)};
}

// A folder that cannot be opened gives an empty list, and an error midway keeps the entries found
// so far.
WgslList list_wgsl(const std::filesystem::path& folder) {
  WgslList list;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return list;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    // extension() of ".wgsl" is empty: a name with no stem is no shader.
    const std::filesystem::path& path = it->path();
    if (path.filename().extension() == ".wgsl") list.emplace_back(path, watch_stamp(path));
  }
  // Directory order is unspecified; without sorting, an unchanged folder could compare as
  // different.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return list;
}

Watch Watch::with_dirs(std::vector<std::filesystem::path> files, std::vector<std::filesystem::path> dirs,
                       Clock::duration interval) {
  Watch watch;
  // The first stamps are taken here, so changed() reports only what differs from this moment on.
  for (const auto& file : files) watch.file_stamps_.push_back(watch_stamp(file));
  for (const auto& dir : dirs) watch.dir_lists_.push_back(list_wgsl(dir));
  watch.files_ = std::move(files);
  watch.dirs_ = std::move(dirs);
  watch.interval_ = interval;
  return watch;
}

// Looks at the disk at most once per interval; calls in between return false.
bool Watch::changed(Clock::time_point now) {
  if (next_check_ && now < *next_check_) return false;
  next_check_ = now + interval_;
  // No early return on a difference: every stamp is brought up to date, so one round of edits is
  // reported once.
  bool any = false;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    FileStamp stamp = watch_stamp(files_[i]);
    if (stamp != file_stamps_[i]) {
      file_stamps_[i] = stamp;
      any = true;
    }
  }
  for (std::size_t i = 0; i < dirs_.size(); ++i) {
    WgslList list = list_wgsl(dirs_[i]);
    if (list != dir_lists_[i]) {
      dir_lists_[i] = std::move(list);
      any = true;
    }
  }
  return any;
}

}  // namespace render::hotreload
