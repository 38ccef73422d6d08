#pragma once
// Noticing files changed on disk by polling, without any notification
// service: the owner asks once per frame and the disk is looked at no more
// than once per interval. Watches single files of any type, and folders for
// their set of WGSL shader files.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace render::hotreload {

// A file's modification time and length; none when its metadata cannot be read.
struct Stamp {
  std::timespec modified{};
  std::uintmax_t length = 0;
  friend bool operator==(const Stamp& a, const Stamp& b) {
    return a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec &&
           a.length == b.length;
  }
};
using FileStamp = std::optional<Stamp>;
using WgslList = std::vector<std::pair<std::filesystem::path, FileStamp>>;

// The stamp of `path`, following symbolic links.
FileStamp watch_stamp(const std::filesystem::path& path);

// The ".wgsl" files directly inside `folder` with their stamps, sorted by
// path; empty when the folder cannot be opened.
WgslList list_wgsl(const std::filesystem::path& folder);

// One owner, one thread; holds no open files between calls.
class Watch {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the stamps of `files` and the lists of `dirs` right away.
  static Watch with_dirs(std::vector<std::filesystem::path> files, std::vector<std::filesystem::path> dirs,
                         Clock::duration interval);

  // True when a look at the disk was due at `now` and found a difference to
  // the previous look. The first call always looks.
  bool changed(Clock::time_point now);

 private:
  std::vector<std::filesystem::path> files_;
  std::vector<FileStamp> file_stamps_;
  std::vector<std::filesystem::path> dirs_;
  std::vector<WgslList> dir_lists_;
  Clock::duration interval_{};
  std::optional<Clock::time_point> next_check_;
};

}  // namespace render::hotreload
