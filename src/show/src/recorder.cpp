/*
 * Writes the show's events to a series of log files through a small buffer. `write` formats a line
 * and `append` buffers it; `flush` empties the buffer when the next line would not fit, before a
 * change of file, on closing and on request. `start_file` switches to a new file and `prune` then
 * deletes the oldest by the stamp in the name, so stamps must grow from file to file.
 */
#include "show/recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/files.hpp"
#include "show/record.hpp"
#include "showdirector/replay.hpp"

namespace show::record {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kExtension = ".showlog";

std::string errno_text(int error) { return std::error_code(error, std::system_category()).message(); }

// The stamp of a log file's name: an unsigned 64-bit decimal stem (digits
// only, an optional leading "+") with the extension "showlog".
std::optional<std::uint64_t> log_stamp(const fs::path& name) {
  if (name.extension() != kExtension) return std::nullopt;
  std::string stem = name.stem().string();
  if (stem.starts_with('+')) stem.erase(0, 1);
  if (stem.empty() || !std::ranges::all_of(stem, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  std::uint64_t stamp = 0;
  const auto [end, error] = std::from_chars(stem.data(), stem.data() + stem.size(), stamp);
  // With only digits left, this turns down numbers too big for 64 bits, such as
  // 18446744073709551616.
  if (error != std::errc() || end != stem.data() + stem.size()) return std::nullopt;
  return stamp;
}

}  // namespace

std::expected<Recorder, std::string> Recorder::open(const fs::path& dir, std::uint64_t wall_ms) {
  if (auto made = base::create_private_dirs(dir); !made) return std::unexpected(made.error());
  Recorder recorder;
  recorder.dir_ = dir;
  if (auto started = recorder.start_file(wall_ms); !started) return std::unexpected(started.error());
  recorder.base_ms_ = wall_ms;
  // Runs after the new file exists, so that file counts toward the 16.
  recorder.prune();
  return recorder;
}

// The members start out empty, so the `close` inside the assignment finds no file.
Recorder::Recorder(Recorder&& other) noexcept { *this = std::move(other); }

Recorder& Recorder::operator=(Recorder&& other) noexcept {
  if (this != &other) {
    // The old file's buffered lines must go out while its descriptor and path are still here.
    close();
    dir_ = std::move(other.dir_);
    path_ = std::move(other.path_);
    fd_ = std::move(other.fd_);
    buffer_ = std::move(other.buffer_);
    other.buffer_.clear();
    base_ms_ = other.base_ms_;
    file_ms_ = other.file_ms_;
    written_ = other.written_;
  }
  return *this;
}

Recorder::~Recorder() { close(); }

void Recorder::close() {
  if (!fd_) return;
  (void)flush();
  fd_.reset();
}

// Members change only after the open has worked. On failure the current file and its byte count
// stay, so the next `write` tries to change files again.
std::expected<void, std::string> Recorder::start_file(std::uint64_t stamp) {
  fs::path path = dir_ / fmt::format("{}{}", stamp, kExtension);
  base::OwnedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), errno_text(errno)));
  fd_ = std::move(fd);
  path_ = std::move(path);
  file_ms_ = stamp;
  written_ = 0;
  return {};
}

void Recorder::prune() const {
  std::error_code error;
  std::vector<std::pair<std::uint64_t, fs::path>> logs;
  for (fs::directory_iterator it(dir_, error), end; !error && it != end; it.increment(error)) {
    if (it->is_directory(error)) continue;
    if (const std::optional<std::uint64_t> stamp = log_stamp(it->path().filename())) {
      logs.emplace_back(*stamp, it->path());
    }
  }
  // This also keeps the unsigned subtraction below from wrapping.
  if (error || logs.size() <= kKeep) return;  // a folder that cannot be listed is left alone
  // Sorts by number, not by text, so 9 is older than 10. With 18 logs the loop removes the first
  // two.
  std::ranges::sort(logs);
  for (std::size_t i = 0; i < logs.size() - kKeep; ++i) fs::remove(logs[i].second, error);
}

std::expected<void, std::string> Recorder::write(showdirector::types::Time now,
                                                 const showdirector::types::Event& event) {
  if (written_ >= kMaxBytes) {
    // Lines still buffered belong to the old file and would otherwise land in the new one.
    if (auto flushed = flush(); !flushed) return flushed;
    // Names keep increasing even when the show clock runs slower than the wall clock.
    const std::uint64_t stamp = std::max(base_ms_ + now / 1000, file_ms_ + 1);
    if (auto started = start_file(stamp); !started) return started;
    prune();
  }
  std::string line = showdirector::replay::format_event(now, clean(event));
  line += '\n';
  if (auto appended = append(line); !appended) return appended;
  // Counts bytes when they are buffered, not when they reach the disk. The limit is tested before
  // the next line, so a file can pass 8 MiB by part of its last line.
  written_ += line.size();
  return {};
}

std::expected<void, std::string> Recorder::append(std::string_view bytes) {
  // With 8,000 bytes waiting, a line of 300 would pass 8,192, so the old bytes go first. If that
  // fails, the new line is not added.
  if (buffer_.size() + bytes.size() > kBufferBytes) {
    if (auto flushed = flush(); !flushed) return flushed;
  }
  buffer_.append(bytes);
  // A line longer than the buffer goes straight out.
  if (buffer_.size() > kBufferBytes) return flush();
  return {};
}

// Loops because `write` may take only part of the bytes or be interrupted by a signal.
std::expected<void, std::string> Recorder::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_.get(), buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A result of 0 sets no `errno`, so it is reported as an I/O error.
      const int error = n < 0 ? errno : EIO;
      // Drops what the file already has, so a later flush does not write it twice.
      buffer_.erase(0, done);
      return std::unexpected(fmt::format("cannot write {}: {}", path_.string(), errno_text(error)));
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return {};
}

}  // namespace show::record
