#include "base/files.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "base/time.hpp"

namespace base {
namespace fs = std::filesystem;
namespace {

std::string errno_text(const std::string& step) { return step + ": " + std::strerror(errno); }

// The temporaries of `target` are ".<name>.tmp-<random>" beside it.
std::string temporary_prefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

fs::path folder_of(const fs::path& target) { return target.parent_path().empty() ? fs::path(".") : target.parent_path(); }

std::string random_suffix() {
  static thread_local std::mt19937_64 generator{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t written = ::write(fd, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view contents,
                                                   fs::perms new_mode) {
  mode_t mode = static_cast<mode_t>(new_mode);
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0) mode = existing.st_mode & 07777;

  remove_stale_temporaries(target);
  // The temporary stays locked until it is renamed, so that nobody takes it
  // for one left by a killed save. A cleaner may remove it between its
  // creation and the lock: then it has no name any more, and another is made.
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = target.parent_path() / (temporary_prefix(target) + random_suffix());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(errno_text("create " + temp.string()));
    // Where the file system has no locks, cleaners cannot lock either and leave it.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat created {};
    if (::fstat(fd, &created) == 0 && created.st_nlink > 0) break;
    ::close(fd);
    fd = -1;
    if (attempt == 3) return std::unexpected("create " + temp.string() + ": removed as it was made");
  }

  std::string failure;
  if (!write_all(fd, contents)) failure = errno_text("write " + temp.string());
  else if (::fchmod(fd, mode) != 0) failure = errno_text("chmod " + temp.string());
  else if (::fsync(fd) != 0) failure = errno_text("sync " + temp.string());
  // Renamed while still locked: a cleaner never sees it unlocked under its temporary name.
  if (failure.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
    failure = errno_text("rename to " + target.string());
  if (!failure.empty()) ::unlink(temp.c_str());
  if (::close(fd) != 0 && failure.empty()) failure = errno_text("close " + target.string());
  if (!failure.empty()) return std::unexpected(failure);
  // Make the rename itself durable.
  if (const int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::size_t remove_stale_temporaries(const fs::path& target) {
  const std::string prefix = temporary_prefix(target);
  std::size_t removed = 0;
  std::error_code error;
  for (fs::directory_iterator entry(folder_of(target), error), end; !error && entry != end; entry.increment(error)) {
    const fs::path& path = entry->path();
    const std::string name = path.filename().string();
    if (!name.starts_with(prefix) || name.size() == prefix.size()) continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // A regular file that no writer holds, still under the name it was found by.
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
        ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

bool regular_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::optional<std::string> read_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(text).str();
}

std::optional<fs::path> move_aside(const fs::path& path, int keep) {
  std::error_code error;
  if (!fs::exists(path, error)) return std::nullopt;
  std::string stamp = iso8601_utc(std::chrono::system_clock::now());
  std::replace(stamp.begin(), stamp.end(), ':', '-');
  const std::string prefix = path.filename().string() + ".bad-";
  const fs::path aside = path.parent_path() / (prefix + stamp);
  fs::rename(path, aside, error);
  if (error) return std::nullopt;

  // Stamps sort by time, so the names sort oldest first.
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(path.parent_path(), error)) {
    if (entry.path().filename().string().starts_with(prefix)) copies.push_back(entry.path());
  }
  std::sort(copies.begin(), copies.end());
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < copies.size(); ++i) fs::remove(copies[i], error);
  return aside;
}

std::expected<void, std::string> create_private_dirs(const fs::path& dir) {
  std::error_code error;
  fs::path built;
  for (const auto& part : dir) {
    built /= part;
    if (fs::exists(built, error)) continue;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_text("mkdir " + built.string()));
  }
  return {};
}

}  // namespace base
