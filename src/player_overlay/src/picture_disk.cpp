#include "player_overlay/picture_disk.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <array>
#include <system_error>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/files.hpp"
#include "base/owned_fd.hpp"
#include "base/read_capped.hpp"
#include "library/bounds.hpp"
#include "player_overlay/picture_cache.hpp"

namespace player_overlay {
namespace {

bool write_private(const std::filesystem::path& file, std::string_view bytes) {
  base::OwnedFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return false;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  return ::close(fd.release()) == 0 && written == bytes.size();
}

}  // namespace

std::string disk_name(std::string_view link) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(link.data(), link.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return fmt::format("{:02x}", fmt::join(digest.begin(), digest.begin() + length, ""));
}

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::uint64_t limit) {
  auto bytes = base::read_capped(file, limit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

void store_picture(const std::filesystem::path& folder, const std::string& name, std::string_view bytes) {
  if (!base::create_private_dirs(folder)) return;
  const auto part = folder / (name + ".part");
  if (!write_private(part, bytes)) {
    std::error_code ignored;
    std::filesystem::remove(part, ignored);
    return;
  }
  std::error_code error;
  std::filesystem::rename(part, folder / (name + ".img"), error);
  if (error) {
    std::filesystem::remove(part, error);
    return;
  }
  library::evict(folder, kDiskFiles, "img");
}

}  // namespace player_overlay
