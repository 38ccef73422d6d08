#include "vmic/attach.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "base/owned_fd.hpp"
#include "shell/paths.hpp"

namespace vmic {
namespace {

// A folder others may write would let them swap the ring file under us.
bool private_folder(int dir) {
  struct stat info {};
  return ::fstat(dir, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void write_header(const Mapping& mapping) {
  mapping.store(header::capacity, kDataBytes);
  mapping.store(header::rate, 48'000);
  mapping.store(header::channels, 2);
  mapping.store(header::bits, 32);
  mapping.store(header::write_index, 0);
  // The magic last: a reader that sees it finds the other fields in place.
  std::atomic_thread_fence(std::memory_order_release);
  mapping.store(header::magic, kMagic);
}

}  // namespace

std::expected<std::filesystem::path, std::string> folder() { return shell::paths::runtime_dir("zarnell-vmic"); }

std::optional<Ring> open() {
  const auto dir = folder();
  if (!dir) return std::nullopt;
  return open_in(*dir);
}

std::optional<Ring> open_in(const std::filesystem::path& dir_path) {
  const base::OwnedFd dir(::open(dir_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir || !private_folder(dir.get())) return std::nullopt;
  struct stat info {};
  if (::fstatat(dir.get(), "driver", &info, 0) != 0) return std::nullopt;
  std::optional<Mapping> mapping;
  {
    const base::OwnedFd file(::openat(dir.get(), "vmic.ring", O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!file || ::fstat(file.get(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
    if (info.st_size < static_cast<off_t>(kMappedBytes) && ::ftruncate(file.get(), kMappedBytes) != 0)
      return std::nullopt;
    mapping = Mapping::of_file(file.get());
  }
  if (!mapping) return std::nullopt;
  write_header(*mapping);
  return Ring::adopt(std::move(*mapping));
}

}  // namespace vmic
