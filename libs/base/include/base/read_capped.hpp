#pragma once
// Reading a whole file that comes from outside (a package, a scene, a peer or
// the user) never costs more than the cap its caller states: a file larger
// than the cap is refused from its size before anything is read or reserved,
// and one that grows while it is read stops one byte past the cap.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace base {

// Why a capped read gave nothing.
struct ReadFailure {
  bool too_large = false;  // the file holds more than the cap
  std::string reason;      // "larger than {cap} bytes", "not a regular file" or the system's message

  // "{path}: {reason}", as most readers report it.
  std::string about(const std::filesystem::path& path) const { return path.string() + ": " + reason; }
};

// Everything `fd` gives until its end (a file, a pipe), refused once it gives
// more than `cap` bytes. A regular file is refused from its size first. What
// is held while a descriptor of unknown length is read stays within the bytes
// it gave plus a mebibyte (they never sit in two copies at once).
// `Bytes` is std::string or std::vector<std::uint8_t>.
template <typename Bytes = std::string>
std::expected<Bytes, ReadFailure> read_capped(int fd, std::uint64_t cap);

// The whole regular file at `path`, when it holds at most `cap` bytes. It is
// opened with `open_regular`, so that a named pipe in its place cannot hold
// the caller, and anything but a regular file is refused.
template <typename Bytes = std::string>
std::expected<Bytes, ReadFailure> read_capped(const std::filesystem::path& path, std::uint64_t cap);

extern template std::expected<std::string, ReadFailure> read_capped(int, std::uint64_t);
extern template std::expected<std::vector<std::uint8_t>, ReadFailure> read_capped(int, std::uint64_t);
extern template std::expected<std::string, ReadFailure> read_capped(const std::filesystem::path&, std::uint64_t);
extern template std::expected<std::vector<std::uint8_t>, ReadFailure> read_capped(const std::filesystem::path&,
                                                                                  std::uint64_t);

}  // namespace base
