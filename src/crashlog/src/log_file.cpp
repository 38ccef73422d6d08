#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/time.hpp"
#include "crashlog/crashlog.hpp"

namespace crashlog {
namespace fs = std::filesystem;
namespace {

fs::path numbered(const fs::path& folder, int n) { return folder / ("studio." + std::to_string(n) + ".log"); }

// Writes as much of `text` as the file takes; gives how many bytes that was.
std::size_t write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  return done;
}

// Whether the file's last byte ends a line (an empty file does too).
bool ends_with_line_break(int fd, std::uint64_t size) {
  char last = '\n';
  return size == 0 || ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) != 1 || last == '\n';
}

}  // namespace

Log::Log(fs::path folder, base::OwnedFd fd, std::uint64_t size)
    : folder_(std::move(folder)), fd_(std::move(fd)), size_(size), mid_line_(!ends_with_line_break(fd_.get(), size)) {}

Log::Log(Log&& other) noexcept = default;
Log& Log::operator=(Log&& other) noexcept = default;
Log::~Log() = default;

std::optional<Log> Log::open(const fs::path& folder) {
  const fs::path path = folder / "studio.log";
  // Also readable: its last byte tells whether it ends inside a line.
  base::OwnedFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
  if (!fd) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::nullopt;
  return Log(folder, std::move(fd), static_cast<std::uint64_t>(info.st_size));
}

bool Log::reopen() {
  auto fresh = open(folder_);
  if (!fresh) return false;
  fd_ = std::move(fresh->fd_);
  size_ = fresh->size_;
  mid_line_ = fresh->mid_line_;
  return true;
}

void Log::rotate() {
  fd_.reset();
  std::error_code ignored;
  fs::remove(numbered(folder_, kOlderFiles), ignored);
  for (int n = kOlderFiles - 1; n >= 1; --n) fs::rename(numbered(folder_, n), numbered(folder_, n + 1), ignored);
  fs::rename(folder_ / "studio.log", numbered(folder_, 1), ignored);
  reopen();
}

void Log::append(std::string_view message, std::chrono::system_clock::time_point now) {
  std::string text = base::iso8601_utc(now);
  text += ' ';
  text += message;
  text += '\n';
  // The numbered files shift at most once between two written lines: when the
  // reopen after a rotation fails, later lines only retry the open, so repeated
  // failures cannot push the whole history out. The line break a torn last
  // line needs counts towards the limit like every other byte written.
  if (size_ + text.size() + (mid_line_ ? 1 : 0) > kRotateBytes && !rotated_since_write_) {
    rotate();
    rotated_since_write_ = true;
  }
  if (!fd_ && !reopen()) return;
  // A short write (a full disk) left the file inside a line: this one starts
  // on a line of its own instead of continuing the torn one.
  if (mid_line_) text.insert(text.begin(), '\n');
  const std::size_t written = write_all(fd_.get(), text);
  size_ += written;
  if (written == text.size()) rotated_since_write_ = false;
  if (written > 0) mid_line_ = text[written - 1] != '\n';
}

}  // namespace crashlog
