/*
 * Saves a JPEG picture as a new file named after its local time. `save_still` checks the bytes,
 * creates the folder, takes the first free name, then writes and syncs the file before it returns
 * the path. When writing or syncing fails, the partly written file is removed, and errors go out
 * under the code `still_failed`.
 */
#include "player_engine/still.hpp"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "base/owned_fd.hpp"
#include "base/user_dirs.hpp"

namespace player_engine {
namespace fs = std::filesystem;

namespace {

// Enough names for every still of one second.
constexpr int kNamesPerSecond = 100;

api::ApiError still_failed(const std::string& reason) {
  return api::ApiError::local("still_failed", "The still could not be saved: " + reason);
}

// Looks at the first three bytes only and decodes nothing. The size is tested first, which keeps
// the indexes in bounds for short or empty input.
bool is_jpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::string stamp(std::chrono::system_clock::time_point taken) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(taken);
  std::tm local{};
  localtime_r(&seconds, &local);
  // `tm_year` counts from 1900 and `tm_mon` from 0, so 124 and 2 print as `2024` and `03`.
  return fmt::format("{:04}-{:02}-{:02}-{:02}{:02}{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     local.tm_hour, local.tm_min, local.tm_sec);
}

std::expected<void, std::string> write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    // A signal can interrupt a write before any byte went out, and that call is simply repeated. A
    // short write moves the span forward: 10 bytes with 4 written leave 6 for the next round.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return std::unexpected(std::string(std::strerror(errno)));
    bytes = bytes.subspan(static_cast<std::size_t>(wrote));
  }
  return {};
}

}  // namespace

fs::path stills_folder() {
  constexpr const char* kFolder = "Zarnell Zovuzo";
  // The folder the desktop names for pictures (in the user's language), or ~/Pictures.
  const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
  if (pictures && *pictures) return fs::path(pictures) / kFolder;
  if (auto home = base::home_dir()) return *home / "Pictures" / kFolder;
  return base::temp_user_folder("zarnell-stills");
}

std::expected<fs::path, api::ApiError> save_still(const fs::path& folder, std::span<const std::uint8_t> jpeg,
                                                  std::chrono::system_clock::time_point taken) {
  if (!is_jpeg(jpeg)) return std::unexpected(still_failed("it is no JPEG picture"));
  if (jpeg.size() > kStillMaxBytes) return std::unexpected(still_failed("it is too large"));
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return std::unexpected(still_failed(fmt::format("{}: {}", folder.string(), error.message())));
  const std::string name = "still-" + stamp(taken);
  for (int n = 1; n <= kNamesPerSecond; ++n) {
    // The first still of a second has no number; the next ones get `-2`, `-3` and so on up to
    // `-100`.
    fs::path path = folder / (n == 1 ? name + ".jpg" : fmt::format("{}-{}.jpg", name, n));
    // `O_EXCL` makes the test for an existing file and its creation one step, so two savers cannot
    // take the same name. Just `EEXIST` leads to the next name; another error ends the search.
    base::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno == EEXIST) continue;
    if (!fd) return std::unexpected(still_failed(fmt::format("{}: {}", path.string(), std::strerror(errno))));
    auto written = write_all(fd.get(), jpeg);
    if (written && ::fsync(fd.get()) != 0) written = std::unexpected(std::string(std::strerror(errno)));
    if (!written) {
      fs::remove(path, error);
      return std::unexpected(still_failed(fmt::format("{}: {}", path.string(), written.error())));
    }
    return path;
  }
  return std::unexpected(still_failed("too many stills in one second"));
}

}  // namespace player_engine
