#pragma once
// The show log: one line per event the show thread hands to the director, in
// files of about 8 MiB named "{stamp}.showlog" (wall-clock milliseconds) of
// which the 16 newest are kept. The folder is private to the user (0700), the
// files too (0600). Used by the show thread only.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "base/owned_fd.hpp"
#include "showdirector/types.hpp"

namespace show::record {

class Recorder {
 public:
  static constexpr std::size_t kBufferBytes = 8 * 1024;
  static constexpr std::uint64_t kMaxBytes = 8 * 1024 * 1024;
  static constexpr std::size_t kKeep = 16;

  // Creates the folder with its missing parents, starts the file named after
  // `wall_ms` (emptying one of that name) and prunes old files. The error
  // names what failed.
  static std::expected<Recorder, std::string> open(const std::filesystem::path& dir, std::uint64_t wall_ms);

  Recorder(Recorder&& other) noexcept;
  Recorder& operator=(Recorder&& other) noexcept;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  // Writes out the buffered bytes (a failure is not reported) and closes the file.
  ~Recorder();

  // Appends the cleaned event's line at show clock `now`. Once the file holds
  // 8 MiB, the line goes to a new file whose stamp is the opening time plus
  // the show clock, and always later than the previous file's.
  std::expected<void, std::string> write(showdirector::types::Time now, const showdirector::types::Event& event);
  // Writes the buffered bytes to the file; bytes that could not be written stay buffered.
  std::expected<void, std::string> flush();

  const std::filesystem::path& path() const { return path_; }

 private:
  Recorder() = default;
  // Opens "{stamp}.showlog" in `dir_` for writing, created or emptied, in
  // place of the current file (whose buffer must be empty).
  std::expected<void, std::string> start_file(std::uint64_t stamp);
  // Deletes the oldest log files beyond the newest kKeep; other names stay.
  void prune() const;
  std::expected<void, std::string> append(std::string_view bytes);
  void close();

  std::filesystem::path dir_;
  std::filesystem::path path_;
  base::OwnedFd fd_;
  std::string buffer_;
  std::uint64_t base_ms_ = 0;
  std::uint64_t file_ms_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace show::record
