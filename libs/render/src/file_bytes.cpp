#include "render/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/owned_fd.hpp"
#include "render/stays_inside.hpp"

namespace render {

namespace {

std::string system_message(int error) { return std::generic_category().message(error); }

}  // namespace

std::expected<FileFacts, std::string> file_facts(const std::filesystem::path& path) {
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return std::unexpected(system_message(errno));
  return FileFacts{{info.st_mtim.tv_sec, info.st_mtim.tv_nsec}, static_cast<std::uint64_t>(info.st_size)};
}

std::expected<std::filesystem::path, std::string> scene_file(const std::filesystem::path& dir,
                                                             const std::filesystem::path& relative) {
  std::filesystem::path path = dir / relative;
  if (!stays_inside(dir, path)) return std::unexpected(system_message(ENOENT));
  return path;
}

std::expected<std::string, std::string> read_capped(const std::filesystem::path& path, std::uint64_t cap) {
  const base::OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::unexpected(system_message(errno));
  const int fd = file.get();
  std::string bytes;
  char chunk[1 << 16];
  const std::uint64_t most = cap + 1;
  if (struct stat info{}; ::fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes.reserve(std::min<std::uint64_t>(static_cast<std::uint64_t>(info.st_size), most));
  }
  while (bytes.size() < most) {
    const std::uint64_t want = std::min<std::uint64_t>(sizeof chunk, most - bytes.size());
    const ssize_t got = ::read(fd, chunk, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_message(errno));
    }
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace render

namespace render::detail {

std::expected<std::vector<std::byte>, std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  std::vector<std::byte> out(bytes.size());
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

}  // namespace render::detail
